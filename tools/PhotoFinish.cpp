/*
 * Adds photographic effects to images held in memory. Lighting, softening and grain rewrite the
 * image in place through forEachPixel, while castShadow copies a layer's alpha into a float Plane,
 * blurs that and paints the result with QPainter. Rows are accessed as QRgb, so images handled
 * this way need a 32-bit RGB or ARGB layout. The three in-place effects return opaque pixels, so
 * any transparency is lost there. No state survives a call.
 */
#include "PhotoFinish.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace finish {
namespace {

constexpr QPointF lightSource{110, 30};

class Plane {
public:
  Plane(int width, int height) : w(width), h(height), values(std::size_t(width) * height, 0.0f) {}

  float& at(int x, int y) { return values[std::size_t(y) * w + x]; }
  float at(int x, int y) const { return values[std::size_t(y) * w + x]; }
  int width() const { return w; }
  int height() const { return h; }

private:
  int w;
  int h;
  std::vector<float> values;
};

Plane alphaOf(const QImage& layer)
{
  Plane plane(layer.width(), layer.height());
  for (int y = 0; y < layer.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(layer.constScanLine(y));
    for (int x = 0; x < layer.width(); ++x)
      plane.at(x, y) = float(qAlpha(row[x]));
  }
  return plane;
}

// One running-sum box pass along rows (or columns, through `transposed`).
Plane boxPass(const Plane& in, int radius, bool transposed)
{
  const int lines = transposed ? in.width() : in.height();
  const int length = transposed ? in.height() : in.width();
  Plane out(in.width(), in.height());
  auto sample = [&](int line, int pos) {
    // Positions past either end repeat the edge value, so the window always holds 2 * radius + 1
    // samples and the divisor stays constant.
    pos = std::clamp(pos, 0, length - 1);
    return transposed ? in.at(line, pos) : in.at(pos, line);
  };
  for (int line = 0; line < lines; ++line) {
    float sum = 0;
    for (int k = -radius; k <= radius; ++k)
      sum += sample(line, k);
    for (int pos = 0; pos < length; ++pos) {
      (transposed ? out.at(line, pos) : out.at(pos, line)) = sum / float(2 * radius + 1);
      // Slides the window one step, which keeps the cost per pixel independent of the radius. With
      // radius 1 the row 0, 9, 0 starts with sum 0 + 0 + 9 and becomes 3, 3, 3.
      sum += sample(line, pos + radius + 1) - sample(line, pos - radius);
    }
  }
  return out;
}

Plane blurred(Plane plane, int radius)
{
  // Two box passes in each direction give a tapering edge instead of the straight ramp of a single
  // one, and spread it up to 2 * radius pixels.
  for (int pass = 0; pass < 2; ++pass)
    plane = boxPass(boxPass(plane, radius, false), radius, true);
  return plane;
}

std::uint8_t clampToByte(float v)
{
  // Clamping must come before the narrowing: 260 would otherwise wrap round to 4.
  return std::uint8_t(std::clamp(std::lround(v), 0L, 255L));
}

template <typename PixelFn>
void forEachPixel(QImage& image, PixelFn fn)
{
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x)
      row[x] = fn(x, y, row[x]);
  }
}

// Four bytes of one draw summed: close enough to a bell curve for film grain,
// and the same on every platform, unlike the standard distributions.
float bellSample(std::mt19937& rng)
{
  const std::uint32_t bits = rng();
  const int sum = int(bits & 0xFF) + int((bits >> 8) & 0xFF) + int((bits >> 16) & 0xFF) + int(bits >> 24);
  return float(sum - 510) / 147.8f;
}

}

void castShadow(QImage& target, const QImage& layer, QPoint offset, int blurRadius, qreal strength)
{
  const Plane soft = blurred(alphaOf(layer), blurRadius);
  // Black with any alpha is already valid premultiplied colour, so no scaling is needed. The
  // shadow is only as large as the layer, so blur reaching past its border is cut off.
  QImage shadow(layer.size(), QImage::Format_ARGB32_Premultiplied);
  forEachPixel(
      shadow, [&](int x, int y, QRgb) { return qRgba(0, 0, 0, clampToByte(soft.at(x, y) * float(strength))); });
  QPainter p(&target);
  p.drawImage(offset, shadow);
}

void composite(QImage& target, const QImage& layer)
{
  QPainter p(&target);
  p.drawImage(0, 0, layer);
}

void applyLighting(QImage& image)
{
  const float reach = std::hypot(float(image.width()), float(image.height()));
  forEachPixel(image, [&](int x, int y, QRgb px) {
    const float distance = std::hypot(float(x - lightSource.x()), float(y - lightSource.y())) / reach;
    // Distance is a fraction of the image diagonal: the factor is 1.07 at the light and would be
    // 0.82 a full diagonal away.
    const float falloff = 1.07f - 0.2f * distance * distance - 0.05f * distance;
    // The gloss is a diagonal band centred where 0.55x + y = 240, for example at (200, 130). It
    // adds 10 there and about 3.7 where across is 1 or -1.
    const float across = (0.55f * float(x) + float(y) - 240.0f) / 110.0f;
    const float gloss = 10.0f * std::exp(-across * across);
    auto lit = [&](int channel) { return clampToByte(float(channel) * falloff + gloss); };
    return qRgb(lit(qRed(px)), lit(qGreen(px)), lit(qBlue(px)));
  });
}

// Half a binomial blur: a real lens never renders an edge as one pixel step.
void soften(QImage& image)
{
  // Neighbours must come from an unchanged copy, or pixels softened earlier in the walk would feed
  // into later ones.
  const QImage sharp = image.copy();
  auto pixel = [&](int x, int y) {
    return sharp.pixel(std::clamp(x, 0, sharp.width() - 1), std::clamp(y, 0, sharp.height() - 1));
  };
  constexpr int weights[3] = {1, 2, 1};
  forEachPixel(image, [&](int x, int y, QRgb centre) {
    int r = 16 * qRed(centre), g = 16 * qGreen(centre), b = 16 * qBlue(centre);
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const int w = weights[dx + 1] * weights[dy + 1];
        const QRgb s = pixel(x + dx, y + dy);
        r += w * qRed(s);
        g += w * qGreen(s);
        b += w * qBlue(s);
      }
    // The kernel weights sum to 16 and the centre counts 16 more, hence 32; adding 16 rounds to
    // nearest. A lone 255 on black becomes 159.
    return qRgb((r + 16) / 32, (g + 16) / 32, (b + 16) / 32);
  });
}

void addGrain(QImage& image, std::uint32_t seed)
{
  std::mt19937 rng(seed);
  forEachPixel(image, [&](int, int, QRgb px) {
    // Two draws per pixel in a fixed order, so a seed gives the same grain for the same image
    // size. The first shifts all channels together, the second moves red and blue in opposite
    // directions.
    const float luma = 2.2f * bellSample(rng);
    const float warm = 0.8f * bellSample(rng);
    return qRgb(
        clampToByte(qRed(px) + luma + warm), clampToByte(qGreen(px) + luma), clampToByte(qBlue(px) + luma - warm));
  });
}

}
