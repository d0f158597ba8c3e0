// board-setup-convert: prints a stored definition, text or binary, in the
// text syntax the library writes.

#include "vcl/Classes.h"
#include "vcl/Definition.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view Usage = "Usage: board-setup-convert [--] FILE\n"
                                   "Prints the stored definition in FILE, text or binary, as text.\n"
                                   "\n"
                                   "  --help  show this help and exit\n";

enum ExitStatus { Success = 0, Failure = 1, WrongUsage = 2 };

// The file's bytes, or nothing after telling why it cannot be read.
std::optional<std::string> ReadFile(const std::string& path)
{
  // With an error code is_directory does not throw: a missing path gives false and goes on to the
  // open below, which reports it.
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) {
    std::cerr << path << ": Cannot read a directory\n";
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::cerr << path << ": Cannot open: " << std::strerror(errno) << '\n';
    return std::nullopt;
  }
  // The stream buffer iterator copies raw bytes, whitespace included, so a binary definition
  // arrives unchanged. An empty file gives an empty string, not nullopt, and is left to the
  // parser.
  std::string data{std::istreambuf_iterator<char>(in), {}};
  if (in.bad()) {
    std::cerr << path << ": Cannot read: " << std::strerror(errno) << '\n';
    return std::nullopt;
  }
  return data;
}

int Convert(const std::string& path)
{
  const std::optional<std::string> data = ReadFile(path);
  if (!data)
    return Failure;
  // The whole text is built before anything is printed, so a definition that fails to parse leaves
  // standard output empty.
  std::string text;
  try {
    text = Definition::Write(Definition::Parse(*data));
  } catch (const Exception& error) {
    std::cerr << path << ": " << error.Message() << '\n';
    return Failure;
  }
  // Flushing here brings a write error, such as a full disk, into the stream's state while the
  // exit status can still tell it.
  std::cout << text << std::flush;
  if (!std::cout) {
    std::cerr << "board-setup-convert: Cannot write the output\n";
    return Failure;
  }
  return Success;
}

}

int main(int argc, char** argv)
{
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  if (args.size() == 1 && args[0] == "--help") {
    std::cout << Usage;
    return Success;
  }
  // "--" lets a file's name start with '-'.
  const bool separated = !args.empty() && args[0] == "--";
  const std::size_t files = args.size() - (separated ? 1 : 0);
  // The count is tested first, so args[0] is read only when an argument exists. "-- -x" counts 2 -
  // 1 = 1 file and passes; "--" alone counts 0 and gets the usage text.
  if (files != 1 || (!separated && args[0].starts_with('-'))) {
    std::cerr << Usage;
    return WrongUsage;
  }
  return Convert(std::string(args.back()));
}
