/*
 * Checks how highlights are drawn over the board's photograph, and the rules that turn a type or a
 * title into their properties. Ring pixels are compared exactly, first with a fixed table and
 * later with a separate calculation that repeats the single-precision rounding. The form tests
 * paint the board into its back buffer: the first paint prepares each highlight's look from the
 * picture, and later paints reuse it, except while designing.
 */
#include "SetupCtrls/BoardHighlight.h"
#include "SetupCtrls/BoardImage.h"

#include "app/template.h"
#include "vcl/Jpeg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

namespace {

// The channels stand in the order of the bitmap's bytes. They are ints so that they print as
// numbers and not as characters.
struct Pixel {
  int b, g, r, a;
  bool operator==(const Pixel&) const = default;
};

// GoogleTest prints both sides of a failed comparison through this operator.
std::ostream& operator<<(std::ostream& out, const Pixel& p)
{
  return out << "(b " << p.b << ", g " << p.g << ", r " << p.r << ", a " << p.a << ")";
}

// Expects four bytes a pixel and a point inside the bitmap; nothing here checks either.
Pixel PixelAt(const TBitmap& bitmap, int x, int y)
{
  const std::uint8_t* p = bitmap.ScanLine(y) + 4 * x;
  return {p[0], p[1], p[2], p[3]};
}

void Fill(TBitmap& bitmap, Pixel value)
{
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x) {
      std::uint8_t* p = bitmap.ScanLine(y) + 4 * x;
      p[0] = static_cast<std::uint8_t>(value.b);
      p[1] = static_cast<std::uint8_t>(value.g);
      p[2] = static_cast<std::uint8_t>(value.r);
      p[3] = static_cast<std::uint8_t>(value.a);
    }
}

struct RingCase {
  const char* look;
  int x;
  int y;
  Pixel expected;
};

// A yellow 65 × 65 highlight over grey 100 with a fourth byte of 127.
TEST(RenderRing, PixelTableOverIdleLitAndHot)
{
  const Pixel grey{100, 100, 100, 127};
  // At the centre the colour's share is 0.16 times the intensity. Idle, that is 0.08, so blue is
  // 100 * 0.92 = 92 and green 92 + 255 * 0.08 = 112. At x 60 the ring is at its peak, with a share
  // of 0.5. When hot, the ring runs from pure yellow at x 58 through half white at 59 to full
  // white at 60, and the whitened pixels have a fourth byte of 0.
  const RingCase cases[] = {
      {"idle", 32, 32, {92, 112, 112, 127}},
      {"idle", 60, 32, {50, 178, 178, 127}},
      {"lit", 32, 32, {88, 119, 119, 127}},
      {"lit", 60, 32, {25, 216, 216, 127}},
      {"hot", 32, 32, {84, 125, 125, 127}},
      {"hot", 60, 32, {255, 255, 255, 0}},
      {"hot", 58, 32, {0, 255, 255, 127}},
      {"hot", 59, 32, {128, 255, 255, 0}},
  };
  // The corners and the middles of the edges. At (0, 32) u is -1 and v is 0, so the squared
  // distance is exactly 1, which already counts as outside.
  const std::pair<int, int> untouched[] = {{0, 0}, {64, 0}, {0, 64}, {64, 64}, {0, 32}, {32, 0}, {64, 32}, {32, 64}};
  struct Look {
    const char* name;
    float intensity;
    bool hot;
  };
  for (const Look& look : {Look{"idle", 0.5f, false}, Look{"lit", 0.75f, false}, Look{"hot", 1.0f, true}}) {
    TBitmap bitmap(65, 65);
    Fill(bitmap, grey);
    // Takes the highest coordinates, not the sizes: 64 for 65 pixels, so that the last pixel falls
    // on 1.
    RenderRing(bitmap, 64, 64, look.intensity, clYellow, look.hot);
    for (const RingCase& c : cases) {
      if (std::string(c.look) == look.name) {
        EXPECT_EQ(PixelAt(bitmap, c.x, c.y), c.expected) << look.name << " at " << c.x << ", " << c.y;
      }
    }
    for (const auto& [x, y] : untouched)
      EXPECT_EQ(PixelAt(bitmap, x, y), grey) << look.name << " at " << x << ", " << y;
  }
}

// u or v of a pixel as the look defines it, in single precision.
float Offset(int i, int max)
{
  // Maps 0 to -1 and max to 1; of 64, 32 gives 0 and 60 gives 0.875. The scale is rounded to float
  // before the product is formed, and that order matters for sizes such as 48, where 2 / 48 has no
  // exact value. max must not be 0.
  const float scale = 2.0f / static_cast<float>(max);
  return static_cast<float>(static_cast<long double>(i) * scale - 1.0L);
}

TEST(RenderRing, NonSquareHighlightsGetAnInscribedEllipseAndTheDiscIsNeverWhite)
{
  // The fourth byte is not 0, so a 0 found after rendering marks a whitened pixel.
  const Pixel background{10, 20, 30, 5};
  TBitmap bitmap(49, 209);
  Fill(bitmap, background);
  RenderRing(bitmap, 48, 208, 1.0f, clBlue, true);
  int whitened = 0;
  for (int y = 0; y < 209; ++y)
    for (int x = 0; x < 49; ++x) {
      // Each axis is scaled by its own length, which makes the border an ellipse that touches the
      // four edges.
      const double u = Offset(x, 48);
      const double v = Offset(y, 208);
      const double q = u * u + v * v;
      const Pixel p = PixelAt(bitmap, x, y);
      if (q >= 1.0) {
        EXPECT_EQ(p, background) << "outside the ellipse at " << x << ", " << y;
      }
      // Stays a little below 0.5929, where the ring begins, so that rounding at the border cannot
      // fail the check.
      if (q < 0.59) {
        EXPECT_NE(p.a, 0) << "disc pixel whitened at " << x << ", " << y;
      }
      if (p.a == 0)
        ++whitened;
    }
  // Without this, the check on the disc would also pass if no pixel were ever whitened.
  EXPECT_GT(whitened, 0) << "the hot ring has a white core";
}

TEST(RenderRing, HighlightsUnderTwoPixelsKeepTheBackground)
{
  TBitmap bitmap(1, 30);
  Fill(bitmap, {1, 2, 3, 4});
  // A width of one pixel gives a highest x of 0, for which the scale 2 / max does not exist.
  RenderRing(bitmap, 0, 29, 1.0f, clRed, true);
  EXPECT_EQ(PixelAt(bitmap, 0, 15), (Pixel{1, 2, 3, 4}));
}

TEST(BoardHighlight, CreatedInCodeIsAYellowSixtyFivePixelSettingsHighlight)
{
  TBoardHighlight highlight(nullptr);
  EXPECT_EQ(highlight.Width(), 65);
  EXPECT_EQ(highlight.Height(), 65);
  EXPECT_EQ(highlight.HighlightType(), htSettings);
  // TColor keeps red in the lowest byte and blue in the third, so this is yellow.
  EXPECT_EQ(highlight.RingColor(), 0x00FFFF);
  EXPECT_TRUE(highlight.CreatePopup);
  EXPECT_TRUE(highlight.ControlStyle().Contains(csReplicatable));
  EXPECT_FALSE(highlight.IsShowing());
  EXPECT_FALSE(highlight.Prepared());
}

// Counts the requests to repaint and still passes them on.
class TCountingHighlight : public TBoardHighlight {
public:
  using TBoardHighlight::TBoardHighlight;
  void Invalidate() override
  {
    ++invalidations;
    TBoardHighlight::Invalidate();
  }
  int invalidations = 0;
};

TEST(BoardHighlight, TypeChoosesColourAndIntensities)
{
  struct Case {
    THighlightType type;
    TColor colour;
    float idle, hot, lit;
  };
  // htSettings has to come last: a new highlight already has that type, so applying it first would
  // change nothing and the count would stay 0. The intensities are multiples of a quarter, exact
  // in binary, so they can be compared with ==.
  const Case cases[] = {{htOptions, 0xFF0000, 0.25f, 1.0f, 0.5f}, {htCalibration, 0x0000FF, 0.5f, 1.0f, 0.75f},
      {htSettings, 0x00FFFF, 0.5f, 1.0f, 0.75f}};
  TCountingHighlight highlight(nullptr);
  for (const Case& c : cases) {
    highlight.invalidations = 0;
    highlight.ApplyHighlightType(c.type);
    EXPECT_EQ(highlight.invalidations, 1);
    EXPECT_EQ(highlight.RingColor(), c.colour);
    EXPECT_EQ(highlight.IdleIntensity(), c.idle);
    EXPECT_EQ(highlight.HotIntensity(), c.hot);
    EXPECT_EQ(highlight.LitIntensity(), c.lit);
    highlight.ApplyHighlightType(c.type);
    EXPECT_EQ(highlight.invalidations, 1) << "an unchanged type does nothing";
  }
}

TEST(BoardHighlight, TitleGivesPopupCaptionAndNameStem)
{
  struct Case {
    const char* title;
    const char* caption;
    const char* stem;
  };
  // The caption loses each ampersand, doubled ones too, and keeps the spaces around it. The stem
  // keeps ASCII letters, digits and underscores, but no digit before the first letter or
  // underscore: "Plain_1" keeps its 1, while "1-2, 3." leaves nothing.
  const Case cases[] = {
      {"&Connectors", "Connectors", "Connectors"},
      {"&Factory Use", "Factory Use", "FactoryUse"},
      {"A&&B", "AB", "AB"},
      {"12 Volt & Ground!", "12 Volt  Ground!", "VoltGround"},
      {"1-2, 3.", "1-2, 3.", ""},
      {"_x y", "_x y", "_xy"},
      {"Caf\xC3\xA9 bar", "Caf\xC3\xA9 bar", "Cafbar"},
      {"Plain_1", "Plain_1", "Plain_1"},
  };
  for (const Case& c : cases) {
    TBoardHighlight highlight(nullptr);
    highlight.ApplyTitle(c.title);
    EXPECT_EQ(highlight.Title(), c.title);
    EXPECT_EQ(highlight.PopupCaption(), c.caption) << c.title;
    EXPECT_EQ(highlight.NameStem(), c.stem) << c.title;
  }
}

// A file that does not open gives an empty vector, not an error.
std::vector<std::uint8_t> ReadFile(const char* path)
{
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The idle look computed independently, straight from its definition, over a
// block of the decoded photograph.
Pixel ExpectedIdle(const TDecodedJpeg& photo, const TBoardHighlight& h, int x, int y)
{
  // Row times width plus column, four bytes each. This takes the photograph to be shown unscaled
  // from the board's top left corner, with the highlight inside it.
  const std::uint8_t* p = &photo.pixels[(static_cast<std::size_t>(h.Top() + y) * photo.width + h.Left() + x) * 4];
  Pixel result{p[0], p[1], p[2], p[3]};
  const float u = Offset(x, h.Width() - 1);
  const float v = Offset(y, h.Height() - 1);
  const float q = static_cast<float>(static_cast<long double>(u) * u + static_cast<long double>(v) * v);
  if (q >= 1.0f)
    return result;
  float s = 0.16f;
  // 0.5929 is 0.77 squared. There the ring's strength is 1 - 0.105 * 8 = 0.16, the same as the
  // disc's, so the two meet without a step. It peaks at 0.875 and falls to 0 at the edge.
  if (q >= 0.5929L) {
    const float r = static_cast<float>(sqrtl(q));
    s = static_cast<float>(1.0L - fabsl(r - 0.875L) * 8.0L);
  }
  const float a = static_cast<float>(static_cast<long double>(s) * h.IdleIntensity());
  const float b = static_cast<float>(1.0L - a);
  const TColor c = h.RingColor();
  // Rounds to the nearest value instead of cutting off: grey 100 under yellow at a share of one
  // half gives 177.5 and so 178.
  const auto blend = [&](int base, int colour) {
    return static_cast<int>(std::nearbyint(base * double(b) + colour * double(a)));
  };
  return {blend(result.b, GetBValue(c)), blend(result.g, GetGValue(c)), blend(result.r, GetRValue(c)), result.a};
}

TEST(MainFormHighlights, FirstPaintRendersFromThePhotographAndLaterPaintsOnlyCopy)
{
  TMainForm form(nullptr);
  TBoardImage* board = form.BoardImage1;
  const TDecodedJpeg photo = DecodeJpeg(ReadFile(BOARD_JPEG_PATH));
  board->PaintWindow();
  TBoardHighlight* highlights[] = {form.ConnectorHighlight0, form.ConnectorHighlight1, form.FilterHighlight};
  for (TBoardHighlight* h : highlights) {
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(h->Prepared());
    EXPECT_EQ(h->HighlightType(), htOptions);
    EXPECT_EQ(h->BoardMenu(), form.MainMenu1);
    // The fatal check ends the test at the first wrong pixel instead of reporting thousands.
    for (int y = 0; y < h->Height(); ++y)
      for (int x = 0; x < h->Width(); ++x)
        ASSERT_EQ(PixelAt(*board->BackBuffer(), h->Left() + x, h->Top() + y), ExpectedIdle(photo, *h, x, y))
            << h->Name() << " at " << x << ", " << y;
  }
  EXPECT_EQ(form.FilterHighlight->Title(), "&Factory Use");

  // A look rendered anew would now be blended over black, while the prepared one still holds the
  // photograph's pixels.
  auto black = std::make_unique<TBitmap>(600, 414);
  board->Picture()->SetGraphic(std::move(black));
  board->PaintWindow();
  const TBoardHighlight& filter = *form.FilterHighlight;
  EXPECT_EQ(PixelAt(*board->BackBuffer(), filter.Left() + 52, filter.Top() + 35), ExpectedIdle(photo, filter, 52, 35))
      << "the look stays the one rendered at the first paint";
  EXPECT_EQ(PixelAt(*board->BackBuffer(), 300, 5), (Pixel{0, 0, 0, 0})) << "the new picture is shown";
}

TEST(BoardHighlight, WhileDesignedEveryPaintRendersAgain)
{
  TForm form(nullptr);
  auto* board = new TBoardImage(&form);
  board->SetParent(&form);
  board->SetAutoSize(false);
  board->SetBounds(0, 0, 100, 100);
  auto* highlight = new TBoardHighlight(&form);
  highlight->SetParent(board);
  auto picture = std::make_unique<TBitmap>(100, 100);
  Fill(*picture, {100, 100, 100, 0});
  board->Picture()->SetGraphic(std::move(picture));
  board->SetStretch(true);
  // Must come before the first paint, which would otherwise prepare the look and keep it.
  form.SetDesigning(true);
  board->PaintWindow();
  const Pixel first = PixelAt(*board->BackBuffer(), 32, 32);
  // Changes the pixels in place, without setting a new graphic, so the next paint has to read the
  // picture again by itself.
  Fill(*board->Picture()->Bitmap(), {0, 0, 0, 0});
  board->PaintWindow();
  EXPECT_NE(PixelAt(*board->BackBuffer(), 32, 32), first);
  EXPECT_FALSE(highlight->Prepared()) << "designing never prepares";
}

} // namespace
