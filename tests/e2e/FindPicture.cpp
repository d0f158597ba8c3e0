// Finds a picture in a screenshot where windows may cover part of it: prints
// the top-left corner and the share of the picture's pixels shown exactly
// there, or fails when less than the given share shows anywhere.

#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

struct Match {
  int x = 0;
  int y = 0;
  double shown = 0;
};

// Pixels spread over the picture, checked first at every place.
std::vector<QPoint> Samples(const QImage& picture)
{
  std::vector<QPoint> samples;
  for (int row = 1; row <= 8; ++row)
    for (int column = 1; column <= 8; ++column)
      samples.emplace_back(picture.width() * column / 9, picture.height() * row / 9);
  return samples;
}

bool SamplesAgree(const QImage& screen, const QImage& picture, const std::vector<QPoint>& samples, int x, int y,
    std::size_t allowedMisses)
{
  std::size_t misses = 0;
  for (const QPoint& at : samples) {
    const auto* shown = reinterpret_cast<const QRgb*>(screen.constScanLine(y + at.y()));
    const auto* wanted = reinterpret_cast<const QRgb*>(picture.constScanLine(at.y()));
    if (shown[x + at.x()] != wanted[at.x()] && ++misses > allowedMisses)
      return false;
  }
  return true;
}

// The share of the picture shown at this place; below the minimum, any
// smaller value.
double ShownAt(const QImage& screen, const QImage& picture, int x, int y, double minimum)
{
  const double pixels = static_cast<double>(picture.width()) * picture.height();
  const auto allowedMisses = static_cast<long>(pixels * (1 - minimum));
  long misses = 0;
  for (int py = 0; py < picture.height(); ++py) {
    const auto* shown = reinterpret_cast<const QRgb*>(screen.constScanLine(y + py)) + x;
    const auto* wanted = reinterpret_cast<const QRgb*>(picture.constScanLine(py));
    for (int px = 0; px < picture.width(); ++px)
      misses += shown[px] != wanted[px];
    if (misses > allowedMisses)
      return 0;
  }
  return 1 - static_cast<double>(misses) / pixels;
}

}

int main(int argc, char** argv)
{
  if (argc != 4) {
    std::fprintf(stderr, "usage: find_picture SCREENSHOT PICTURE MINIMUM_SHARE\n");
    return 2;
  }
  const QImage screen = QImage(argv[1]).convertToFormat(QImage::Format_RGB32);
  const QImage picture = QImage(argv[2]).convertToFormat(QImage::Format_RGB32);
  const double minimum = std::atof(argv[3]);
  if (screen.isNull() || picture.isNull()) {
    std::fprintf(stderr, "cannot read the images\n");
    return 2;
  }
  const std::vector<QPoint> samples = Samples(picture);
  // Covered parts fail a few samples more or less than their share.
  const auto needed = static_cast<std::size_t>(static_cast<double>(samples.size()) * minimum * 3 / 4);
  Match best;
  for (int y = 0; y + picture.height() <= screen.height(); ++y)
    for (int x = 0; x + picture.width() <= screen.width(); ++x) {
      if (!SamplesAgree(screen, picture, samples, x, y, samples.size() - needed))
        continue;
      const double shown = ShownAt(screen, picture, x, y, minimum);
      if (shown > best.shown)
        best = {x, y, shown};
    }
  if (best.shown < minimum)
    return 1;
  std::printf("%d %d %.3f\n", best.x, best.y, best.shown);
  return 0;
}
