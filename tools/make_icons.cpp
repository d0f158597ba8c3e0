// Writes the desktop icons made from the window icon's drawing: whole-number
// enlargements as PNG and the scalable SVG.
//
//   make_icons DIRECTORY

#include "IconWriter.h"

#include <QGuiApplication>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

namespace {

// Applied to the 32-pixel drawing, these give 64, 128 and 256 pixels.
constexpr int scales[] = {2, 4, 8};

bool writeSvg(const std::string& path)
{
  std::ofstream out(path, std::ios::trunc);
  out << icon::mainIconSvg();
  // The stream turns false if opening failed, so a missing directory is reported here too.
  return bool(out);
}

}

int main(int argc, char** argv)
{
  if (argc != 2) {
    std::cerr << "usage: " << argv[0] << " DIRECTORY\n";
    return EXIT_FAILURE;
  }
  // Qt reads this variable while constructing the application, so it must be set before that. A
  // value chosen by the user is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const std::string directory = argv[1];
  // The directory must already exist. The first failure ends the run and leaves the files written
  // so far.
  for (int scale : scales) {
    const std::string path = directory + "/board-setup-" + std::to_string(32 * scale) + ".png";
    if (!icon::paintMainIcon(scale).save(QString::fromStdString(path), "PNG")) {
      std::cerr << argv[0] << ": cannot write " << path << '\n';
      return EXIT_FAILURE;
    }
  }
  if (!writeSvg(directory + "/board-setup.svg")) {
    std::cerr << argv[0] << ": cannot write " << directory << "/board-setup.svg\n";
    return EXIT_FAILURE;
  }
  std::cout << "icons written to " << directory << '\n';
  return EXIT_SUCCESS;
}
