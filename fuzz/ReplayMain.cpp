// Runs a fuzz target over stored inputs, for builds without libFuzzer: each
// argument is an input file or a directory of them.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> InputsOf(const fs::path& argument)
{
  if (!fs::is_directory(argument))
    return {argument};
  std::vector<fs::path> inputs;
  for (const fs::directory_entry& entry : fs::directory_iterator(argument))
    if (entry.is_regular_file())
      inputs.push_back(entry.path());
  std::sort(inputs.begin(), inputs.end());
  return inputs;
}

bool Replay(const fs::path& input)
{
  std::ifstream in(input, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "Cannot read %s\n", input.c_str());
    return false;
  }
  const std::vector<std::uint8_t> data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  LLVMFuzzerTestOneInput(data.data(), data.size());
  return true;
}

} // namespace

int main(int argc, char** argv)
{
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s input-file-or-directory...\n", argv[0]);
    return 2;
  }
  int replayed = 0;
  for (int i = 1; i < argc; ++i)
    for (const fs::path& input : InputsOf(argv[i])) {
      if (!Replay(input))
        return 1;
      ++replayed;
    }
  // An empty or misnamed corpus must not pass as a clean run.
  if (replayed == 0) {
    std::fprintf(stderr, "No inputs found\n");
    return 1;
  }
  std::printf("%d inputs replayed\n", replayed);
  return 0;
}
