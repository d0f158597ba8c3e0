// Writes the board photograph and the window icon that the program embeds.
//
//   make_board_photo BOARD.jpg ICON.ico [SRGB.icc]

#include "BoardPhoto.h"
#include "IconWriter.h"
#include "JpegWriter.h"

#include <QGuiApplication>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr const char* defaultProfile = "/usr/share/color/icc/ghostscript/srgb.icc";

// Small enough to keep the program's start-up decoding quick, large enough
// for a clean picture at 600 x 414.
constexpr std::size_t photoBudgetBytes = 48943;

std::vector<unsigned char> readProfile(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> profile{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (profile.empty())
    throw std::runtime_error(
        "no colour profile in " + path + " (an sRGB profile; Debian ships one in libgs-common or icc-profiles-free)");
  return profile;
}

void writeFile(const std::string& path, const std::vector<unsigned char>& bytes)
{
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!out)
    throw std::runtime_error("cannot write " + path);
}

// Text needs a font database, hence an application; no display is needed.
void preferHeadlessPlatform()
{
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
}

int run(const std::string& photoPath, const std::string& iconPath, const std::string& profilePath)
{
  const auto profile = readProfile(profilePath);
  const auto photo = jpeg::encodeWithin(paintBoardPhoto(), photoBudgetBytes, profile);
  writeFile(photoPath, photo.stream);
  writeFile(iconPath, icon::encodeIco(icon::paintMainIcon()));
  std::cout << photoPath << ": " << photo.stream.size() << " bytes at quality " << photo.quality << '\n'
            << iconPath << " written\n";
  return EXIT_SUCCESS;
}

}

int main(int argc, char** argv)
{
  if (argc < 3 || argc > 4) {
    std::cerr << "usage: " << argv[0] << " BOARD.jpg ICON.ico [SRGB.icc]\n";
    return EXIT_FAILURE;
  }
  preferHeadlessPlatform();
  QGuiApplication app(argc, argv);
  try {
    return run(argv[1], argv[2], argc == 4 ? argv[3] : defaultProfile);
  } catch (const std::exception& e) {
    std::cerr << argv[0] << ": " << e.what() << '\n';
    return EXIT_FAILURE;
  }
}
