// Rendering of the highlight's three looks from the background behind it.
//
// The arithmetic is fixed to the last bit: every named value is a single-
// precision float rounded when computed, as the looks were first defined;
// intermediate results are formed in wider precision.

#include "SetupCtrls/BoardHighlight.h"

#include "SetupCtrls/BoardImage.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr long double DiscLimit = 0.5929L; // 0.77 squared
constexpr std::uint32_t White = 0x00FFFFFF;

std::uint8_t Blend(int base, int colour, float a, float b)
{
  return static_cast<std::uint8_t>(std::llrint(static_cast<double>(base) * b + static_cast<double>(colour) * a));
}

// u (or v) squared for each column (or row): x · (2 / Max) − 1, squared.
std::vector<double> SquaredOffsets(int max)
{
  const float scale = 2.0f / static_cast<float>(max);
  std::vector<double> squares(static_cast<std::size_t>(max) + 1);
  for (int i = 0; i <= max; ++i) {
    const float offset = static_cast<float>(static_cast<double>(i) * scale - 1.0);
    squares[static_cast<std::size_t>(i)] = static_cast<double>(offset) * offset;
  }
  return squares;
}

}

void RenderRing(TBitmap& bitmap, int MaxX, int MaxY, float Intensity, TColor Color, bool Hot)
{
  // Under two pixels on an axis there is no ellipse to draw: the background
  // stays as it is.
  if (MaxX < 1 || MaxY < 1)
    return;
  const std::vector<double> uu = SquaredOffsets(MaxX);
  const std::vector<double> vv = SquaredOffsets(MaxY);
  const int red = GetRValue(Color);
  const int green = GetGValue(Color);
  const int blue = GetBValue(Color);
  for (int y = 0; y <= MaxY; ++y) {
    std::uint8_t* row = bitmap.ScanLine(y);
    for (int x = 0; x <= MaxX; ++x) {
      const float q = static_cast<float>(static_cast<long double>(uu[static_cast<std::size_t>(x)]) +
          static_cast<long double>(vv[static_cast<std::size_t>(y)]));
      if (q >= 1.0f)
        continue;
      std::uint8_t* pixel = row + 4 * x;
      float s = 0.16f;
      if (static_cast<long double>(q) >= DiscLimit) {
        const float r = static_cast<float>(std::sqrt(static_cast<long double>(q)));
        s = static_cast<float>(1.0 - std::fabs(static_cast<double>(r) - 0.875) * 8.0);
        if (Hot) {
          s = s * 2.0f;
          if (s > 1.0f) {
            std::memcpy(pixel, &White, 4);
            s = 2.0f - s;
          }
        }
      }
      const float a = static_cast<float>(static_cast<double>(s) * Intensity);
      const float b = static_cast<float>(1.0 - a);
      pixel[0] = Blend(pixel[0], blue, a, b);
      pixel[1] = Blend(pixel[1], green, a, b);
      pixel[2] = Blend(pixel[2], red, a, b);
    }
  }
}

void TBoardHighlight::RenderImages()
{
  const int width = Width();
  const int height = Height();
  struct Look {
    TBitmap* bitmap;
    float intensity;
    bool hot;
  };
  const Look looks[] = {
      {FIdleBitmap.get(), FIdleIntensity, false},
      {FHotBitmap.get(), FHotIntensity, true},
      {FLitBitmap.get(), FLitIntensity, false},
  };
  for (const Look& look : looks)
    look.bitmap->SetSize(width, height);
  for (const Look& look : looks) {
    CopyBackground(*look.bitmap);
    RenderRing(*look.bitmap, width - 1, height - 1, look.intensity, FRingColor, look.hot);
  }
}

// On a board image the background is the photograph as the board shows it;
// elsewhere what the parent painted under the highlight.
void TBoardHighlight::CopyBackground(TBitmap& bitmap)
{
  if (Parent() != nullptr && Parent()->ClassNameIs("TBoardImage"))
    static_cast<TBoardImage*>(Parent())->DrawUnder(bitmap, BoundsRect());
  else
    bitmap.Canvas()->CopyRect(Rect(0, 0, Width(), Height()), Canvas(), Rect(0, 0, Width(), Height()));
}
