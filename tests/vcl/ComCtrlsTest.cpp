/*
 * Checks the status bar and the rich edit through what they draw and what their native widgets
 * hold. The status bar tests lay out panels, paint into the back buffer and sample its pixels, so
 * PaintWindow has to run after a change and before a pixel is read. The rich edit tests load RTF
 * or plain text through Lines and compare several views of the result: the lines, the control's
 * own document and the QTextDocument of the QTextEdit behind it. Typing goes the other way, from
 * the native editor back into the lines and the document.
 */
#include "vcl/ComCtrls.h"
#include "support/MakeControl.h"
#include "vcl/Forms.h"
#include "vcl/qt/Native.h"

#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::ElementsAre;

TEST(StatusBar, StartsAlongTheBottomWithASizeGrip)
{
  TForm form(nullptr);
  auto* bar = Make<TStatusBar>(&form, "Status");
  EXPECT_EQ(bar->Align(), alBottom);
  EXPECT_EQ(bar->BoundsRect(), Rect(0, form.ClientHeight() - 19, form.ClientWidth(), form.ClientHeight()));
  EXPECT_TRUE(bar->SizeGrip());
  EXPECT_FALSE(bar->SimplePanel());
  EXPECT_EQ(bar->Caption(), "") << "a status bar takes no caption from its name";
}

TEST(StatusBar, PanelsBelongToTheBarAndCheckTheirIndex)
{
  TStatusBar bar(nullptr);
  TStatusPanel* first = bar.Panels()->Add();
  TStatusPanel* second = bar.Panels()->Add();
  EXPECT_EQ(bar.Panels()->Count(), 2);
  EXPECT_EQ(bar.Panels()->Items(0), first);
  EXPECT_EQ(bar.Panels()->Items(1), second);
  EXPECT_EQ(first->Width(), 50);
  EXPECT_EQ(first->Bevel(), pbLowered);
  // Two panels make 0 and 1 valid, so -1 and 2 are the nearest misses on either side.
  for (int index : {-1, 2}) {
    try {
      bar.Panels()->Items(index);
      ADD_FAILURE() << "no error for " << index;
    } catch (const EListError& e) {
      EXPECT_EQ(e.Message(), "List index out of bounds (" + std::to_string(index) + ")");
    }
  }
}

// Samples the back buffer, so callers run PaintWindow first when something has changed.
TColor PixelAt(TWinControl& control, int x, int y)
{
  return control.BackBuffer()->Canvas()->Pixel(x, y);
}

// True at the first pixel that differs from the control's background, so text, bevels and grip
// lines all count as ink. Right and Bottom are exclusive, and an empty area gives false.
// ColorToRGB turns a system colour into a plain one that a pixel can be compared with.
bool HasInk(TWinControl& control, const TRect& area)
{
  for (int y = area.Top; y < area.Bottom; ++y)
    for (int x = area.Left; x < area.Right; ++x)
      if (PixelAt(control, x, y) != ColorToRGB(control.Color()))
        return true;
  return false;
}

// Inside a part, away from its frame.
TRect Inside(const TRect& r)
{
  return Rect(r.Left + 2, r.Top + 2, r.Right - 2, r.Bottom - 2);
}

// A form that can be sized and a bar with three panels, 60, 80 and 50 wide, one for each bevel:
// lowered, raised and none.
class StatusBarPaint : public ::testing::Test {
protected:
  void SetUp() override
  {
    form.SetBorderStyle(bsSizeToolWin);
    const std::pair<int, TStatusPanelBevel> panels[] = {{60, pbLowered}, {80, pbRaised}, {50, pbNone}};
    for (const auto& [width, bevel] : panels) {
      TStatusPanel* panel = bar->Panels()->Add();
      panel->SetWidth(width);
      panel->SetBevel(bevel);
    }
  }

  // Declared before bar, whose initializer needs the form as parent. The form owns the bar, so the
  // fixture does not delete it.
  TForm form{nullptr};
  TStatusBar* bar = Make<TStatusBar>(&form, "Status");
};

TEST_F(StatusBarPaint, PanelsSitSideBySideWithTheirBevelsAndTexts)
{
  bar->Panels()->Items(0)->SetText("Ready");
  bar->PaintWindow();
  const TRect first = bar->PanelRect(0);
  const TRect second = bar->PanelRect(1);
  const TRect last = bar->PanelRect(2);
  // Each left edge is the sum of the widths before it: 0, then 60, then 60 + 80 = 140.
  EXPECT_EQ(first.Left, 0);
  EXPECT_EQ(second.Left, 60);
  EXPECT_EQ(last.Left, 140);
  // Its own width of 50 would end the last panel at 190; it is stretched to the grip's 12 pixels
  // instead.
  EXPECT_EQ(last.Right, bar->ClientWidth() - 12) << "the last panel reaches the size grip";

  const TColor shadow = ColorToRGB(clBtnShadow);
  const TColor light = ColorToRGB(clBtnHighlight);
  // A lowered panel is dark at the top left and light at the bottom right, a raised one the
  // reverse, and a panel without a bevel shows the background in its corner. The - 1 is there
  // because Right and Bottom lie just outside the panel.
  EXPECT_EQ(PixelAt(*bar, first.Left, first.Top), shadow);
  EXPECT_EQ(PixelAt(*bar, first.Right - 1, first.Bottom - 1), light);
  EXPECT_EQ(PixelAt(*bar, second.Left, second.Top), light);
  EXPECT_EQ(PixelAt(*bar, second.Right - 1, second.Bottom - 1), shadow);
  EXPECT_EQ(PixelAt(*bar, last.Left, last.Top), ColorToRGB(bar->Color()));

  // Only the first panel was given a text, so ink in the second would mean that a text or a frame
  // had spilled over.
  EXPECT_TRUE(HasInk(*bar, Inside(first)));
  EXPECT_FALSE(HasInk(*bar, Inside(second)));
  EXPECT_TRUE(HasInk(*bar, Rect(bar->ClientWidth() - 12, 0, bar->ClientWidth(), bar->ClientHeight())));
}

TEST_F(StatusBarPaint, SimplePanelShowsOnlyItsText)
{
  bar->SetSimplePanel(true);
  bar->SetSimpleText("Working");
  bar->PaintWindow();
  const TRect first = bar->PanelRect(0);
  // This corner held the lowered panel's shadow in the test above; background here shows that
  // simple mode draws no bevel.
  EXPECT_EQ(PixelAt(*bar, first.Left, first.Top), ColorToRGB(bar->Color()));
  EXPECT_TRUE(HasInk(*bar, Rect(0, 2, 100, bar->ClientHeight())));
}

TEST_F(StatusBarPaint, SizeGripOnlyOnASizeableForm)
{
  const TRect grip = Rect(bar->ClientWidth() - 12, 0, bar->ClientWidth(), bar->ClientHeight());
  for (TFormBorderStyle style : {bsSizeable, bsSizeToolWin}) {
    form.SetBorderStyle(style);
    bar->PaintWindow();
    EXPECT_TRUE(HasInk(*bar, grip)) << style;
  }
  // A width far past the bar shows the clipping: on forms that cannot be sized the last panel ends
  // at the client's right edge, with no 12 pixels kept for a grip.
  bar->Panels()->Items(2)->SetWidth(10000);
  for (TFormBorderStyle style : {bsDialog, bsSingle, bsToolWindow}) {
    form.SetBorderStyle(style);
    EXPECT_EQ(bar->PanelRect(2).Right, bar->ClientWidth()) << style;
  }
  form.SetBorderStyle(bsSizeable);
  bar->SetSizeGrip(false);
  // The third panel was made without a bevel, so it needs one before its corner can be recognised.
  // With the grip off, its highlight lands on the very last pixel of the bar, even on a sizeable
  // form.
  bar->Panels()->Items(2)->SetBevel(pbLowered);
  bar->PaintWindow();
  EXPECT_EQ(PixelAt(*bar, bar->ClientWidth() - 1, bar->ClientHeight() - 1), ColorToRGB(clBtnHighlight))
      << "the last panel's frame takes the corner";
}

// Verdana title in dark grey, 16 points bold; body 12 points with a red word.
constexpr std::string_view HelpRtf =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Verdana;}}"
    "{\\colortbl\\red64\\green64\\blue64;\\red255\\green64\\blue64;}\\pard\\f0\\fs32\\cf0\r\n"
    "{\\b Settings Program}\\par\\par\\fs24\r\nMouse over the {\\cf1 red} circles.\\par\r\n}";

// The cast is unchecked: it relies on the rich edit's native window being a QTextEdit.
QTextDocument* NativeDocument(TRichEdit* edit)
{
  return static_cast<QTextEdit*>(edit->Native()->Window())->document();
}

// Takes the first fragment that ends past the offset. Fragment positions count from the start of
// the document, so the block's position is subtracted. For offset 15 in "Mouse over the red
// circles." the fragment "Mouse over the " ends at 15, which is not past it, so the next one,
// "red", is chosen. A block without such a fragment, for instance an empty one, gives a default
// format.
QTextCharFormat FormatAt(TRichEdit* edit, int block, int offset)
{
  const QTextBlock b = NativeDocument(edit)->findBlockByNumber(block);
  for (auto it = b.begin(); !it.atEnd(); ++it)
    if (it.fragment().position() - b.position() + it.fragment().length() > offset)
      return it.fragment().charFormat();
  return {};
}

// Each test starts with a shown form and a read-only editor, so a test that types has to lift the
// read-only state itself.
class RichEdit : public ::testing::Test {
protected:
  void SetUp() override
  {
    edit->SetReadOnly(true);
    edit->SetScrollBars(ssVertical);
    form.Show();
  }

  // Loads from the given stream position onwards; what lies before it is not part of the content.
  void Load(std::string_view text, long long from = 0)
  {
    TStringStream stream(text);
    stream.SetPosition(from);
    edit->Lines()->LoadFromStream(stream);
  }

  TForm form{nullptr};
  TRichEdit* edit = Make<TRichEdit>(&form, "HelpRich");
};

TEST_F(RichEdit, LoadingRtfReplacesTheContentAndKeepsTheFormats)
{
  edit->Lines()->Add("old content");
  Load(HelpRtf);
  EXPECT_THAT(edit->Lines()->ToVector(), ElementsAre("Settings Program", "", "Mouse over the red circles."));
  EXPECT_EQ(NativeDocument(edit)->toPlainText(), "Settings Program\n\nMouse over the red circles.");
  // Runs split where the format changes: "Mouse over the ", "red", " circles.". Index 1 is the
  // coloured word.
  EXPECT_EQ(edit->Document().paragraphs[2].runs[1].text, "red");

  const QTextCharFormat title = FormatAt(edit, 0, 0);
  EXPECT_EQ(title.fontFamilies().toStringList(), QStringList{"Verdana"});
  // RTF gives font sizes in half points, so \fs32 is 16 points and \fs24 is 12. The colour table
  // has no empty first entry, which makes \cf0 the dark grey and \cf1 the red.
  EXPECT_EQ(title.fontPointSize(), 16);
  EXPECT_EQ(title.fontWeight(), QFont::Bold);
  EXPECT_EQ(title.foreground().color(), QColor(64, 64, 64));
  const QTextCharFormat body = FormatAt(edit, 2, 0);
  EXPECT_EQ(body.fontPointSize(), 12);
  EXPECT_EQ(body.fontWeight(), QFont::Normal);
  EXPECT_EQ(FormatAt(edit, 2, 15).foreground().color(), QColor(255, 64, 64));
  // Block 1 lies between the two \par marks, before \fs24 takes effect, so its size is still 16.
  EXPECT_EQ(NativeDocument(edit)->findBlockByNumber(1).charFormat().fontPointSize(), 16)
      << "an empty paragraph keeps the height of its mark";

  Load("{\\rtf1 Second\\par}");
  // The closing \par ends the paragraph without opening an empty one, so a single line is left.
  EXPECT_THAT(edit->Lines()->ToVector(), ElementsAre("Second"));
  EXPECT_EQ(NativeDocument(edit)->toPlainText(), "Second");
}

TEST_F(RichEdit, PlainStreamsLoadAsLines)
{
  // "header" has 6 characters, so the stream stands at the opening brace. RTF is recognised from
  // the current position, not from the start of the stream.
  Load("header{\\rtf1 \\b bold\\par}", 6);
  EXPECT_THAT(edit->Lines()->ToVector(), ElementsAre("bold"));
  Load("first\r\nsecond");
  EXPECT_THAT(edit->Lines()->ToVector(), ElementsAre("first", "second"));
  // With PlainText on, text that looks like RTF comes in as it stands, markup included.
  edit->SetPlainText(true);
  Load("{\\rtf1 x}");
  EXPECT_THAT(edit->Lines()->ToVector(), ElementsAre("{\\rtf1 x}"));
}

TEST_F(RichEdit, EditingLinesKeepsTheDocumentAndUsesTheControlsFont)
{
  Load(HelpRtf);
  // Changed after the load, so the title can only be bold because a replaced line takes its format
  // from the document, while the added line shows the control's new font.
  edit->Font()->SetName("DejaVu Sans");
  edit->Font()->SetSize(10);
  edit->Lines()->Add("Added");
  edit->Lines()->Put(0, "Title");
  EXPECT_EQ(NativeDocument(edit)->toPlainText(), "Title\n\nMouse over the red circles.\nAdded");
  EXPECT_EQ(FormatAt(edit, 0, 0).fontWeight(), QFont::Bold) << "a replaced line keeps its format";
  EXPECT_EQ(FormatAt(edit, 3, 0).fontPointSize(), 10);
  EXPECT_EQ(FormatAt(edit, 3, 0).fontFamilies().toStringList(), QStringList{"DejaVu Sans"});
  // Text joins the lines with CR LF, Qt's plain text with LF; neither puts a break after the last
  // line.
  EXPECT_EQ(edit->Text(), "Title\r\n\r\nMouse over the red circles.\r\nAdded");
  // Four lines make 3 the last valid index.
  EXPECT_THROW(edit->Lines()->Put(4, "x"), EListError);
}

TEST_F(RichEdit, TypingKeepsTheFormatsOfTheRestOfTheDocument)
{
  edit->SetReadOnly(false);
  Load(HelpRtf);
  QWidget* native = edit->Native()->Window();
  form.Native()->Window()->activateWindow();
  // A widget holds the keyboard focus only while its window is active, so the activation is
  // awaited before the focus is set.
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.Native()->Window()));
  native->setFocus();
  // Ctrl+End moves to the end of the document, so the typed text extends the last line.
  QTest::keyClick(native, Qt::Key_End, Qt::ControlModifier);
  QTest::keyClicks(native, " Done");
  EXPECT_EQ(edit->Lines()->Get(2), "Mouse over the red circles. Done");
  // The typed text has been taken back from the native editor by now. The bold title of 32 half
  // points and the red middle run must have survived that way back.
  const TRtfDocument& document = edit->Document();
  ASSERT_EQ(document.paragraphs.size(), 3u);
  EXPECT_TRUE(document.paragraphs[0].runs[0].format.bold);
  EXPECT_EQ(document.paragraphs[0].runs[0].format.halfPoints, 32);
  EXPECT_EQ(document.paragraphs[2].runs[1].format.color, (TRtfColor{255, 64, 64}));
}

TEST_F(RichEdit, BackgroundShowsTheControlsColour)
{
  // 14540253 is 0xDDDDDD, so red, green and blue are all 221 and their order in the number does
  // not matter.
  edit->SetColor(14540253);
  auto* editor = static_cast<QTextEdit*>(edit->Native()->Window());
  const QImage image = editor->viewport()->grab().toImage();
  // Sampled in the middle near the bottom edge, where the empty editor shows nothing but
  // background.
  EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() - 3), QColor(221, 221, 221));
  EXPECT_EQ(editor->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_TRUE(editor->isReadOnly());
}

// Twenty lines cannot fit into a height of 40, so once the layout is done the scroll bar must have
// somewhere to go.
TEST(RichEditWhileHidden, LaysItsTextOutBeforeItsWindowShows)
{
  TForm form(nullptr);
  auto* edit = Make<TRichEdit>(&form, "HelpRich");
  edit->SetBounds(0, 0, 120, 40);
  edit->SetScrollBars(ssVertical);
  for (int line = 0; line < 20; ++line)
    edit->Lines()->Add("line " + std::to_string(line));
  // Creates the native windows without showing them, which the last two checks confirm.
  form.HandleNeeded();
  const QScrollBar* scrollBar = static_cast<QTextEdit*>(edit->Native()->Window())->verticalScrollBar();
  // Lets queued events run, so that layout work waiting for the event loop is done before the
  // range is read.
  QCoreApplication::processEvents();
  EXPECT_GT(scrollBar->maximum(), 0) << "the text's height is known";
  EXPECT_FALSE(form.Visible());
  EXPECT_FALSE(edit->Native()->Window()->isVisible());
}

} // namespace
