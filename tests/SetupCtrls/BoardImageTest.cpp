/*
 * Exercises the board picture control: its defaults, sizing, centring, opacity, painting, and
 * reading its picture from a stored definition. Most tests share a fixture that puts one board on
 * a form, gives it a picture, calls PaintWindow directly and reads the result from the bounds or
 * from the raw bytes of the back buffer. Tests about notifications swap in subclasses of the
 * graphic, the board or the form that count calls, and reset the counter just before the step
 * under test. The last ones feed damaged JPEG data through the component reader and compare the
 * main form's painted board with the decoded photograph.
 */
#include "SetupCtrls/BoardImage.h"

#include "app/template.h"
#include "vcl/Jpeg.h"
#include "vcl/Streaming.h"
#include "vcl/TypInfo.h"
#include "vcl/qt/Native.h"

#include <QTest>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

namespace {

// A bitmap picture of the given size, every pixel (r, g, b).
std::unique_ptr<TBitmap> SolidBitmap(int width, int height, int r, int g, int b)
{
  auto bitmap = std::make_unique<TBitmap>(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // A pixel takes four bytes in the order blue, green, red, so pixel x = 2 starts at byte 8
      // and its first byte is b. The fourth byte is left as the bitmap was created. Later tests
      // read byte 0 of a pixel and so compare the blue part.
      std::uint8_t* p = bitmap->ScanLine(y) + 4 * x;
      p[0] = static_cast<std::uint8_t>(b);
      p[1] = static_cast<std::uint8_t>(g);
      p[2] = static_cast<std::uint8_t>(r);
    }
  return bitmap;
}

class BoardImageTest : public ::testing::Test {
protected:
  // The form is both owner and parent of the board, and the fixture itself does not delete the
  // board.
  BoardImageTest() : form(std::make_unique<TForm>(nullptr)), board(new TBoardImage(form.get()))
  {
    board->SetParent(form.get());
  }

  void SetPicture(std::unique_ptr<TGraphic> graphic) { board->Picture()->SetGraphic(std::move(graphic)); }
  bool Opaque() const { return board->ControlStyle().Contains(csOpaque); }

  std::unique_ptr<TForm> form;
  // Must stay declared after form: members are initialised in declaration order, and this one is
  // built from form.get().
  TBoardImage* board;
};

TEST_F(BoardImageTest, StartsAsTheLibraryDefaultsSay)
{
  EXPECT_EQ(board->Width(), 105);
  EXPECT_EQ(board->Height(), 105);
  EXPECT_TRUE(board->AutoSize());
  EXPECT_TRUE(board->Scale());
  EXPECT_TRUE(board->CenterOnForm);
  EXPECT_FALSE(board->Stretch());
  EXPECT_EQ(board->Aspect(), 1.0);
  EXPECT_TRUE(board->ControlStyle().Contains(csReplicatable));
  EXPECT_EQ(board->Color(), clBtnFace);
}

TEST_F(BoardImageTest, AspectAndAutoSizeFollowThePicture)
{
  // Aspect is height over width, 414 / 600 = 0.69. AutoSize is still on here, so the board takes
  // the picture's size as well.
  SetPicture(SolidBitmap(600, 414, 0, 0, 0));
  EXPECT_DOUBLE_EQ(board->Aspect(), 0.69);
  EXPECT_EQ(board->BoundsRect(), Bounds(0, 0, 600, 414));

  board->Picture()->SetGraphic(nullptr);
  EXPECT_DOUBLE_EQ(board->Aspect(), 0.69) << "an empty picture keeps the aspect";
  EXPECT_EQ(board->Width(), 600) << "and does not resize";
  EXPECT_FALSE(Opaque());
}

TEST_F(BoardImageTest, DesignTimePaintKeepsTheAspectRoundingHalvesToEven)
{
  // With AutoSize off the picture does not set the size, so the height checked below can come only
  // from the paint.
  board->SetAutoSize(false);
  SetPicture(SolidBitmap(200, 100, 0, 0, 0));
  board->SetDesigning(true);
  // The picture's aspect is 100 / 200 = 0.5. Width 5 gives 2.5 and becomes 2, width 7 gives 3.5
  // and becomes 4, so a half goes to the even neighbour; plain rounding up would give 3 for the
  // first. Width 600 gives exactly 300.
  const std::pair<int, int> cases[] = {{5, 2}, {7, 4}, {600, 300}};
  for (const auto& [width, height] : cases) {
    board->SetWidth(width);
    board->PaintWindow();
    EXPECT_EQ(board->Height(), height) << "width " << width;
  }
  EXPECT_EQ(board->Left(), 0) << "no centring while designing";
}

TEST_F(BoardImageTest, DesignTimePaintDrawsADashedFrameUnderThePicture)
{
  board->SetAutoSize(false);
  board->SetBounds(0, 0, 60, 40);
  // Small and unscaled, the picture covers just the top left corner and leaves the rest of the
  // frame's top edge visible.
  SetPicture(SolidBitmap(5, 5, 10, 20, 30));
  board->SetScale(false);
  board->SetDesigning(true);
  board->PaintWindow();
  const TBitmap& buffer = *board->BackBuffer();
  // Row 0 is sampled at columns 0, 15 and 20. Column 0 lies inside the 5-pixel picture; the other
  // two lie beyond it, on the frame.
  EXPECT_EQ(buffer.ScanLine(0)[0], 30) << "the picture covers the frame";
  EXPECT_EQ(buffer.ScanLine(0)[4 * 15], 0) << "a dash, drawn in black";
  EXPECT_EQ(buffer.ScanLine(0)[4 * 20], GetBValue(ColorToRGB(clBtnFace))) << "a gap between dashes";
}

TEST_F(BoardImageTest, CentresInItsParentAtEveryRunTimePaint)
{
  board->SetAutoSize(false);
  board->SetBounds(150, 74, 600, 414);
  // The form leaves 831 - 600 = 231 spare pixels across and 645 - 414 = 231 down. Half of that is
  // 115.5, and the fraction is dropped, which puts the board at 115, 115.
  form->SetBounds(0, 0, 831, 645);
  EXPECT_EQ(board->DesignLeft(), 0) << "before the first paint";
  board->PaintWindow();
  EXPECT_EQ(board->BoundsRect(), Bounds(115, 115, 600, 414));
  EXPECT_EQ(board->DesignLeft(), 150);
  EXPECT_EQ(board->DesignTop(), 74);

  // Now the spare room is 400 by 286, hence 200, 143. The design position stays at 150 because the
  // first paint had recorded it; recording again would store the centred 115.
  form->SetBounds(0, 0, 1000, 700);
  board->PaintWindow();
  EXPECT_EQ(board->BoundsRect(), Bounds(200, 143, 600, 414));
  EXPECT_EQ(board->DesignLeft(), 150) << "recorded once";
}

TEST_F(BoardImageTest, CentredPictureTruncatesTowardZero)
{
  board->SetAutoSize(false);
  board->SetBounds(0, 0, 100, 100);
  // Keeps the paint from moving the board itself; SetCenter below places the picture inside the
  // board.
  board->CenterOnForm = false;
  auto picture = SolidBitmap(105, 50, 10, 20, 30);
  // Marks one pixel with a blue value the rest lacks. The picture's left is (100 - 105) / 2 =
  // -2.5, cut to -2, so column 2 shows at column 0. Rounding down to -3 would bring column 3
  // there, with blue 30. The top is (100 - 50) / 2 = 25.
  picture->ScanLine(0)[4 * 2] = 99;
  SetPicture(std::move(picture));
  board->SetCenter(true);
  board->PaintWindow();
  const TBitmap& buffer = *board->BackBuffer();
  EXPECT_EQ(buffer.ScanLine(25)[0], 99) << "picture column 2 lands on column 0: left is -2";
  EXPECT_EQ(buffer.ScanLine(24)[0], GetBValue(ColorToRGB(clBtnFace))) << "top is 25";
}

// One row of the opacity rule, for a picture 414 high on a board of 600 by 414. The board is
// opaque when the picture is wide enough or stretched, unless it is transparent, which overrides
// both.
struct OpacityCase {
  const char* name;
  int graphicWidth;
  bool transparent;
  bool stretch;
  bool opaque;
};

class BoardImageOpacity : public BoardImageTest, public ::testing::WithParamInterface<OpacityCase> {};

TEST_P(BoardImageOpacity, FollowsTransparencyStretchAndCoverage)
{
  board->SetAutoSize(false);
  board->SetBounds(0, 0, 600, 414);
  SetPicture(SolidBitmap(GetParam().graphicWidth, 414, 0, 0, 0));
  board->SetStretch(GetParam().stretch);
  board->SetTransparent(GetParam().transparent);
  EXPECT_EQ(Opaque(), GetParam().opaque);
}

// The widths 600 and 599 sit on either side of the board's width, so a single uncovered column is
// enough to lose opacity. The name field becomes part of the test name and so has to be unique and
// free of spaces.
INSTANTIATE_TEST_SUITE_P(Rule, BoardImageOpacity,
    ::testing::Values(OpacityCase{"Covering", 600, false, false, true},
        OpacityCase{"TooNarrow", 599, false, false, false}, OpacityCase{"NarrowButStretched", 599, false, true, true},
        OpacityCase{"Transparent", 600, true, false, false},
        OpacityCase{"TransparentStretched", 600, true, true, false}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(BoardImageTest, IconsKeepTheirOwnTransparency)
{
  board->SetAutoSize(false);
  board->SetBounds(0, 0, 10, 10);
  // Stretched over the whole board, this graphic would count as covering. It still reports itself
  // transparent although the board was not told to be, and that keeps csOpaque out.
  auto metafile = std::make_unique<TMetafile>();
  metafile->SetSize(10, 10);
  SetPicture(std::move(metafile));
  board->SetStretch(true);
  EXPECT_TRUE(board->Picture()->Graphic()->Transparent());
  EXPECT_FALSE(Opaque());
}

// Counts how often the board pushes its transparency into the graphic,
// which it does each time it applies the picture.
class TCountingGraphic : public TBitmap {
public:
  using TBitmap::TBitmap;
  // Counts before passing the value on, so a push that changes nothing is counted too.
  void SetTransparent(bool value) override
  {
    ++pushes;
    TBitmap::SetTransparent(value);
  }
  int pushes = 0;
};

TEST_F(BoardImageTest, SettersIgnoreAnUnchangedValue)
{
  SetPicture(std::make_unique<TCountingGraphic>(20, 20));
  auto* graphic = static_cast<TCountingGraphic*>(board->Picture()->Graphic());
  // Drops the pushes made while the picture was being set.
  graphic->pushes = 0;
  board->SetStretch(false);
  board->SetCenter(false);
  board->SetScale(true);
  board->SetTransparent(false);
  EXPECT_EQ(graphic->pushes, 0);
  board->SetStretch(true);
  board->SetCenter(true);
  board->SetScale(false);
  // One push for each of the three real changes above. The transparency change that follows is
  // held just to more than 3, so its exact number of pushes is left open.
  EXPECT_EQ(graphic->pushes, 3);
  board->SetTransparent(true);
  EXPECT_GT(graphic->pushes, 3);
}

TEST(BoardImageAutoSize, ProposesThePictureSizeForItsAlignment)
{
  struct Case {
    TAlign align;
    int width;
    int height;
  };
  // CanAutoSize overwrites the proposal it is given. Both sides start at 99, unlike the picture's
  // 30 by 20, so a 99 that survives marks a side the alignment decides: alTop keeps the width and
  // takes the height 20, alClient keeps both.
  const Case cases[] = {
      {alNone, 30, 20}, {alTop, 99, 20}, {alBottom, 99, 20}, {alLeft, 30, 99}, {alRight, 30, 99}, {alClient, 99, 99}};
  TBoardImage board(nullptr);
  board.Picture()->SetGraphic(SolidBitmap(30, 20, 0, 0, 0));
  for (const Case& c : cases) {
    board.SetAlign(c.align);
    int width = 99;
    int height = 99;
    EXPECT_TRUE(board.CanAutoSize(width, height));
    EXPECT_EQ(width, c.width) << "align " << c.align;
    EXPECT_EQ(height, c.height) << "align " << c.align;
  }
  TBoardImage empty(nullptr);
  int width = 99;
  int height = 99;
  empty.CanAutoSize(width, height);
  EXPECT_EQ(width, 0) << "at run time an empty picture proposes 0";
  empty.SetDesigning(true);
  // The call before wrote 0 here, so the proposal has to be set again.
  width = 99;
  empty.CanAutoSize(width, height);
  EXPECT_EQ(width, 99) << "while designing it keeps the proposal";
}

// Changes its own picture while it is drawn.
class TSelfChangingGraphic : public TBitmap {
public:
  using TBitmap::TBitmap;
  // Not a real palette, merely something other than null for a caller that asks whether there is
  // one.
  HPALETTE Palette() const override { return 1; }
  void Draw(TCanvas& canvas, const TRect& rect) override
  {
    // The flag is set before Changed() so that whoever handles the notification already finds the
    // palette modified. Both happen in the middle of the board's own paint.
    SetPaletteModified(true);
    Changed();
    TBitmap::Draw(canvas, rect);
  }
};

class TCountingBoardImage : public TBoardImage {
public:
  using TBoardImage::TBoardImage;
  void Invalidate() override
  {
    ++invalidations;
    TBoardImage::Invalidate();
  }
  int invalidations = 0;
};

TEST(BoardImagePainting, APictureChangeDuringPaintDoesNotInvalidate)
{
  TForm form(nullptr);
  auto* board = new TCountingBoardImage(&form);
  board->SetParent(&form);
  board->Picture()->SetGraphic(std::make_unique<TSelfChangingGraphic>(10, 10));
  // Setting the parent and the picture may invalidate too; from here on just the paint counts.
  board->invalidations = 0;
  board->PaintWindow();
  EXPECT_EQ(board->invalidations, 0);
  EXPECT_TRUE(board->Picture()->Graphic()->PaletteModified()) << "an inactive form gets no palette request";
}

class TPaletteForm : public TForm {
public:
  using TForm::TForm;
  void Dispatch(TMessage& message) override
  {
    // Counts the request, then passes it on like other messages, so the form still behaves as a
    // TForm.
    if (message.Msg == WM_QUERYNEWPALETTE)
      ++paletteRequests;
    TForm::Dispatch(message);
  }
  int paletteRequests = 0;
};

TEST(BoardImagePainting, APaletteChangeDuringPaintReachesTheActiveFormAtOnce)
{
  TPaletteForm form(nullptr);
  auto* board = new TBoardImage(&form);
  board->SetParent(&form);
  board->Picture()->SetGraphic(std::make_unique<TSelfChangingGraphic>(10, 10));
  form.Show();
  form.Native()->Window()->activateWindow();
  // Activation comes from the window system some time after the call, and the board sends its
  // request to an active form, so the test has to wait and gives up if it does not come.
  ASSERT_TRUE(QTest::qWaitFor([&form] { return form.Active(); }));
  form.paletteRequests = 0;
  board->PaintWindow();
  EXPECT_EQ(form.paletteRequests, 1);
  // The request was delivered, so the flag is cleared; with the inactive form of the test before,
  // it stayed set.
  EXPECT_FALSE(board->Picture()->Graphic()->PaletteModified());
}

TEST_F(BoardImageTest, ShowFirstWithoutAFirstHighlightDoesNothing)
{
  EXPECT_EQ(board->Perform(WM_SHOWFIRST, 0, 0), 0);
}

std::vector<std::uint8_t> ReadFile(const char* path)
{
  // Binary mode keeps the bytes as they are. A file that cannot be opened yields an empty vector,
  // not an error.
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::string Hex(const std::vector<std::uint8_t>& bytes)
{
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string hex;
  for (std::uint8_t byte : bytes) {
    // High half first, with leading zeros kept: 10 becomes 0A.
    hex += digits[byte >> 4];
    hex += digits[byte & 15];
  }
  return hex;
}

// A stored picture as the definition writes it: class name, length, stream.
std::string StoredJpeg(std::vector<std::uint8_t> stream)
{
  // The leading 10 is the number of letters in the class name that follows.
  std::vector<std::uint8_t> data = {10, 'T', 'J', 'P', 'E', 'G', 'I', 'm', 'a', 'g', 'e'};
  const auto length = static_cast<std::uint32_t>(stream.size());
  // Writes the length as four bytes, lowest first: 300 becomes 2C 01 00 00.
  for (int shift = 0; shift < 32; shift += 8)
    data.push_back(static_cast<std::uint8_t>(length >> shift));
  data.insert(data.end(), stream.begin(), stream.end());
  return Hex(data);
}

TEST(StoredPicture, DamagedPhotographsFailWithAClearError)
{
  RegisterClass(TForm::StaticClassInfo());
  RegisterClass(TBoardImage::StaticClassInfo());
  const std::vector<std::uint8_t> photo = ReadFile(BOARD_JPEG_PATH);
  std::vector<std::uint8_t> garbled = photo;
  // Breaks the two-byte marker a JPEG starts with. The halved stream keeps its marker and fails
  // later, when the data runs out; the empty one fails like this one.
  garbled[1] = 0x00;
  const std::pair<std::vector<std::uint8_t>, const char*> cases[] = {
      {{photo.begin(), photo.begin() + static_cast<long>(photo.size() / 2)}, "Premature end of JPEG data"},
      {garbled, "Not a JPEG image"},
      {{}, "Not a JPEG image"},
  };
  for (const auto& [stream, message] : cases) {
    TForm root(nullptr);
    // Picture.Data stands on the third line of this text, which is the line number the message has
    // to give.
    const std::string text = "object Form1: TForm\n  object Board: TBoardImage\n    Picture.Data = {" +
        StoredJpeg(stream) + "}\n  end\nend\n";
    try {
      ReadComponentText(&root, text);
      ADD_FAILURE() << "no error for " << message;
    } catch (const EReadError& e) {
      EXPECT_NE(e.Message().find("Line 3: Form1.Board.Picture.Data: "), std::string::npos) << e.Message();
      EXPECT_NE(e.Message().find(message), std::string::npos) << e.Message();
    }
    // A failed read must leave nothing behind, not even the board it had begun.
    EXPECT_EQ(root.ComponentCount(), 0);
  }
}

TEST(MainFormBoard, PaintsThePhotographPixelForPixel)
{
  TMainForm form(nullptr);
  TBoardImage* board = form.BoardImage1;
  ASSERT_NE(board, nullptr);
  EXPECT_EQ(board->BoundsRect(), Bounds(150, 74, 600, 414));
  EXPECT_FALSE(board->AutoSize());
  EXPECT_TRUE(board->Stretch());
  EXPECT_EQ(board->Menu(), form.MainMenu1);
  ASSERT_TRUE(InheritsFrom<TJPEGImage>(board->Picture()->Graphic()));
  EXPECT_TRUE(board->ControlStyle().Contains(csOpaque));

  const TDecodedJpeg photo = DecodeJpeg(ReadFile(BOARD_JPEG_PATH));
  // The highlights sit on the board, so they are hidden to leave the photograph alone in the
  // buffer.
  for (TControl* highlight : {form.ConnectorHighlight0, form.ConnectorHighlight1, form.FilterHighlight})
    highlight->Hide();
  board->PaintWindow();
  const TBitmap& buffer = *board->BackBuffer();
  // Equal sizes are required before the loop, because each memcmp reads a full photograph row from
  // the buffer. Row y starts at y * width * 4, so at width 600 row 2 starts at byte 4800.
  ASSERT_EQ(buffer.Width(), photo.width);
  ASSERT_EQ(buffer.Height(), photo.height);
  for (int y = 0; y < photo.height; ++y)
    ASSERT_EQ(0,
        std::memcmp(buffer.ScanLine(y), &photo.pixels[static_cast<std::size_t>(y) * photo.width * 4],
            static_cast<std::size_t>(photo.width) * 4))
        << "row " << y;
}

} // namespace
