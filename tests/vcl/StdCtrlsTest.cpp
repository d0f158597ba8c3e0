/*
 * Drives the library's standard controls, forms and menus over the Qt widgets beneath them and
 * checks that both sides agree. Input tests send simulated clicks and keys to the native widget
 * and read back which handlers ran or what the memo's lines became; the opposite direction changes
 * the control and inspects the widget. Paint tests compare the window's backing store, or an image
 * rendered from a widget, with the expected colours or with the buffer that PaintWindow fills. Key
 * tests need an active window and pixel tests a painted one, so the helpers that show a form wait
 * for that state before the checks go on.
 */
#include "vcl/StdCtrls.h"
#include "support/MakeControl.h"
#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/Windows.h"
#include "vcl/qt/Native.h"

#include "support/MessageBoxRecorder.h"

#include <QApplication>
#include <QBackingStore>
#include <QImage>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <tuple>

#include <linux/perf_event.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Remembers which components' OnClick ran, in order.
struct ClickLog {
  std::vector<std::string> names;
  // The cast is unchecked, so this handler may only be given to events whose sender is a
  // component, as the buttons here are.
  void Clicked(TObject* sender) { names.push_back(static_cast<TComponent*>(sender)->Name()); }
  void Fails(TObject*) { throw EInvalidOperation("Start failed"); }
};

// Gives the outermost widget of a control; callers downcast it to the Qt class they expect, such
// as QPushButton for a button or QPlainTextEdit for a memo. The downcasts are unchecked, so the
// control's kind has to match.
QWidget* NativeOf(TWinControl* control)
{
  return control->Native()->Window();
}

// Qt gives keyboard focus only within an active window, so tests that press keys show their form
// through this helper. Activation is asynchronous, hence the wait.
void ShowActive(TForm& form)
{
  form.Show();
  QWidget* window = NativeOf(&form);
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
}

TEST(Button, NativeClickRunsOnClickOnce)
{
  TForm form(nullptr);
  ClickLog log;
  auto* button = Make<TButton>(&form, "OkButton");
  button->OnClick = TNotifyEvent(&log, &ClickLog::Clicked);
  form.Show();
  auto* native = static_cast<QPushButton*>(NativeOf(button));
  // No caption has been set yet: the button shows its name until SetCaption replaces it.
  EXPECT_EQ(native->text(), "OkButton");
  EXPECT_TRUE(button->TabStop());

  button->SetCaption("&Start");
  // The ampersand goes through unchanged because Qt marks a button's shortcut letter the same way.
  EXPECT_EQ(native->text(), "&Start");
  QTest::mouseClick(native, Qt::LeftButton);
  EXPECT_THAT(log.names, ElementsAre("OkButton"));
}

TEST(Button, ExceptionFromOnClickGoesToTheApplication)
{
  TForm form(nullptr);
  ClickLog log;
  auto* button = Make<TButton>(&form, "StartButton");
  button->OnClick = TNotifyEvent(&log, &ClickLog::Fails);
  form.Show();
  // The recorder has to exist before the click, because mouseClick delivers its events at once and
  // the handler throws before it returns.
  MessageBoxRecorder boxes;
  QTest::mouseClick(NativeOf(button), Qt::LeftButton);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  // The handler throws the message without a full stop; the box shows it with one.
  EXPECT_EQ(boxes.boxes[0].text, "Start failed.");
}

// A form as the popups and setup windows use it: read-only editors, an
// editable memo and three buttons.
class DialogKeys : public ::testing::Test {
protected:
  void SetUp() override
  {
    // The list's type is spelled out because a TMemo pointer and a TRichEdit pointer would give a
    // braced list no common type to deduce.
    for (TWinControl* editor : std::initializer_list<TWinControl*>{readOnlyMemo, richEdit})
      static_cast<TCustomMemo*>(editor)->SetReadOnly(true);
    // One line of text is the starting point for counting lines after Enter has been pressed in
    // this memo.
    editMemo->SetText("x");
    okButton->SetDefault(true);
    cancelButton->SetCancel(true);
    for (TButton* button : {otherButton, okButton, cancelButton})
      button->OnClick = TNotifyEvent(&log, &ClickLog::Clicked);
    ShowActive(form);
  }

  // Clears the log first, so the result holds just the buttons that this one key pressed. The key
  // goes to the native widget after it took the focus, which works only because SetUp left the
  // form active.
  std::vector<std::string> Press(TWinControl* focus, Qt::Key key)
  {
    log.names.clear();
    NativeOf(focus)->setFocus();
    QTest::keyClick(NativeOf(focus), key);
    return log.names;
  }

  // The form is declared first because fields are initialised in this order and the controls below
  // are built on it. Their order also settles the child order: OkButton comes after the editors
  // and OtherButton, and before CancelButton.
  TForm form{nullptr};
  ClickLog log;
  TMemo* readOnlyMemo = Make<TMemo>(&form, "ReadOnlyMemo");
  TRichEdit* richEdit = Make<TRichEdit>(&form, "RichEdit");
  TMemo* editMemo = Make<TMemo>(&form, "EditMemo");
  TButton* otherButton = Make<TButton>(&form, "OtherButton");
  TButton* okButton = Make<TButton>(&form, "OkButton");
  TButton* cancelButton = Make<TButton>(&form, "CancelButton");
};

TEST_F(DialogKeys, EnterAndEscPressTheButtonsUnlessTheFocusedControlTakesTheKey)
{
  struct Case {
    TWinControl* focus;
    Qt::Key key;
    // The names expected in the log; empty when the focused control keeps the key for itself.
    std::vector<std::string> pressed;
  };
  // The rows differ by who has the first claim on a key. A read-only editor has no use for Enter,
  // so it reaches the default button; the editable memo keeps Enter but lets Esc through; a
  // focused button takes Enter itself, even though OkButton is the default.
  const Case cases[] = {
      {readOnlyMemo, Qt::Key_Return, {"OkButton"}},
      {readOnlyMemo, Qt::Key_Enter, {"OkButton"}},
      {readOnlyMemo, Qt::Key_Escape, {"CancelButton"}},
      {richEdit, Qt::Key_Return, {"OkButton"}},
      {richEdit, Qt::Key_Escape, {"CancelButton"}},
      {editMemo, Qt::Key_Return, {}},
      {editMemo, Qt::Key_Escape, {"CancelButton"}},
      {otherButton, Qt::Key_Return, {"OtherButton"}},
      {otherButton, Qt::Key_Escape, {"CancelButton"}},
      {okButton, Qt::Key_Return, {"OkButton"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Press(c.focus, c.key), c.pressed) << c.focus->Name() << " key " << c.key;
  // The memo began with the single line x, and one row of the table sends it Return: 1 line plus 1
  // break makes 2. Esc added nothing.
  EXPECT_EQ(editMemo->Lines()->Count(), 2) << "the editable memo kept its Enter";
}

TEST_F(DialogKeys, OnlyVisibleEnabledButtonsArePressedFirstInChildOrder)
{
  auto* panel = Make<TPanel>(&form, "Panel");
  // Moves the panel, created last, to the front of the child order. The search for a default
  // button then enters the panel before it gets to OkButton, and of the two default buttons the
  // first found wins.
  panel->SendToBack();
  auto* nested = Make<TButton>(panel, "NestedButton");
  nested->SetDefault(true);
  nested->OnClick = TNotifyEvent(&log, &ClickLog::Clicked);
  EXPECT_THAT(Press(readOnlyMemo, Qt::Key_Return), ElementsAre("NestedButton"));

  // The nested button itself is not hidden; it drops out because its parent is. OkButton is next
  // in line.
  panel->Hide();
  EXPECT_THAT(Press(readOnlyMemo, Qt::Key_Return), ElementsAre("OkButton"));
  // With its last candidate disabled, Enter presses nothing: OtherButton is visible and enabled
  // but is not a default button, so it is no fallback.
  okButton->SetEnabled(false);
  EXPECT_THAT(Press(readOnlyMemo, Qt::Key_Return), IsEmpty());
  cancelButton->Hide();
  EXPECT_THAT(Press(readOnlyMemo, Qt::Key_Escape), IsEmpty());
}

// The editor's text has a single newline between lines, where the memo's Text has a carriage
// return and a newline, so expectations for the two are written differently.
QString NativeText(TMemo* memo)
{
  return static_cast<QPlainTextEdit*>(NativeOf(memo))->toPlainText();
}

TEST(Memo, LinesAreTheTextAndShowInTheEditor)
{
  TForm form(nullptr);
  auto* memo = Make<TMemo>(&form, "Memo");
  // Naming the memo also filled it with its name, so it is emptied before lines are counted.
  memo->SetText("");
  form.Show();
  TStrings* lines = memo->Lines();
  // The steps give: one; one, two; zero, one, two; zero, two; zero, TWO. Each is made while the
  // editor exists, so each has to reach it too.
  lines->Add("one");
  lines->Add("two");
  lines->Insert(0, "zero");
  lines->Delete(1);
  lines->Put(1, "TWO");
  EXPECT_EQ(memo->Text(), "zero\r\nTWO");
  EXPECT_EQ(NativeText(memo), "zero\nTWO");

  // Both kinds of line break are accepted and Text gives them back as one kind. A break at the end
  // closes the last line instead of opening an empty one, so this text has four lines, the third
  // empty.
  memo->SetText("a\nb\r\n\r\nc\r\n");
  EXPECT_THAT(lines->ToVector(), ElementsAre("a", "b", "", "c"));
  EXPECT_EQ(memo->Text(), "a\r\nb\r\n\r\nc");
  EXPECT_EQ(NativeText(memo), "a\nb\n\nc");

  TStringList copied{"first", "second"};
  lines->Assign(&copied);
  EXPECT_EQ(NativeText(memo), "first\nsecond");
  memo->SetText("");
  // Empty text means no lines at all, not one empty line.
  EXPECT_EQ(lines->Count(), 0);
  EXPECT_EQ(NativeText(memo), "");
  int nativeChanges = 0;
  QObject::connect(static_cast<QPlainTextEdit*>(NativeOf(memo)), &QPlainTextEdit::textChanged,
      [&nativeChanges] { ++nativeChanges; });
  lines->Clear();
  EXPECT_EQ(nativeChanges, 0) << "clearing no lines leaves the editor alone";
}

// A host rewrites its lines ten times a second (the calibration cycle): lines
// that hold the same text leave the editor alone, and a changed line replaces
// only its own, so that what the user selected stays selected.
TEST(Memo, PutReachesTheEditorOnlyWithAChangedLineAndOnlyThatLine)
{
  TForm form(nullptr);
  auto* memo = Make<TMemo>(&form, "Memo");
  memo->SetText("alpha\r\nbeta\r\ngamma");
  form.Show();
  auto* editor = static_cast<QPlainTextEdit*>(NativeOf(memo));
  int nativeChanges = 0;
  QObject::connect(editor, &QPlainTextEdit::textChanged, [&nativeChanges] { ++nativeChanges; });
  // Block 2 is the third line, gamma. The new cursor stands at its start, and moving to the end
  // with the anchor kept selects the whole line.
  QTextCursor selection(editor->document()->findBlockByNumber(2));
  selection.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
  editor->setTextCursor(selection);
  TStrings* lines = memo->Lines();

  // Writes each line back with its own text. No textChanged signal may follow, which also means
  // the comparison is made before the editor is touched.
  for (int i = 0; i < lines->Count(); ++i)
    lines->Put(i, lines->Get(i));
  EXPECT_EQ(nativeChanges, 0);

  lines->Put(1, "BETA!");
  EXPECT_EQ(memo->Text(), "alpha\r\nBETA!\r\ngamma");
  EXPECT_EQ(NativeText(memo), "alpha\nBETA!\ngamma");
  // The selection lies after the changed line. Setting the editor's whole text again would have
  // dropped it, even with the same result on screen.
  EXPECT_EQ(editor->textCursor().selectedText(), "gamma");
  EXPECT_FALSE(editor->document()->isUndoAvailable()) << "a program's lines are not the user's to undo";

  // A line holding a line break takes two lines in the editor.
  lines->Put(1, "b1\nb2");
  lines->Put(2, "GAMMA");
  EXPECT_EQ(NativeText(memo), "alpha\nb1\nb2\nGAMMA");
  lines->Put(1, "beta");
  lines->Put(2, "gamma");
  EXPECT_EQ(NativeText(memo), "alpha\nbeta\ngamma");
  // So does one that the user broke with Shift+Enter, in the lines only.
  editor->setPlainText(QString("a") + QChar::LineSeparator + "b");
  lines->Put(0, "p\nq");
  EXPECT_EQ(NativeText(memo), "p\nq\nb");
}

TEST(Memo, OutOfRangeIndexesRaiseAndChangeNothing)
{
  TMemo memo(nullptr);
  memo.SetText("a\r\nb");
  // Two lines make 0 and 1 the valid indexes for Put, Get and Delete. Insert is tried with 3,
  // because in the VCL an index equal to Count appends.
  const std::pair<std::function<void()>, const char*> cases[] = {
      {[&] { memo.Lines()->Put(2, "x"); }, "List index out of bounds (2)"},
      {[&] { memo.Lines()->Put(-1, "x"); }, "List index out of bounds (-1)"},
      {[&] { memo.Lines()->Insert(3, "x"); }, "List index out of bounds (3)"},
      {[&] { memo.Lines()->Delete(2); }, "List index out of bounds (2)"},
      {[&] { memo.Lines()->Get(5); }, "List index out of bounds (5)"},
  };
  for (const auto& [operation, message] : cases) {
    try {
      operation();
      // Reached only if the operation did not raise; it records the failure without throwing, so
      // the remaining cases still run.
      ADD_FAILURE() << "no error, expected " << message;
    } catch (const EListError& e) {
      EXPECT_EQ(e.Message(), message);
    }
  }
  // The same memo went through all the cases, so one comparison at the end covers each of them.
  EXPECT_EQ(memo.Text(), "a\r\nb");
}

// The way back from the editor: keys change only the native widget, and the memo's lines and text
// have to follow. Return arrives as a line break of the memo's own kind.
TEST(Memo, TypingChangesTheLines)
{
  TForm form(nullptr);
  auto* memo = Make<TMemo>(&form, "Memo");
  memo->SetText("");
  ShowActive(form);
  NativeOf(memo)->setFocus();
  QTest::keyClicks(NativeOf(memo), "ab");
  QTest::keyClick(NativeOf(memo), Qt::Key_Return);
  QTest::keyClicks(NativeOf(memo), "c");
  EXPECT_THAT(memo->Lines()->ToVector(), ElementsAre("ab", "c"));
  EXPECT_EQ(memo->Text(), "ab\r\nc");
}

// The popup names its memo, then empties it, so that no name shows.
TEST(Memo, NamingSetsTheTextOnlyWhileItEqualsTheName)
{
  TForm form(nullptr);
  // Created without the helper, because the moment the name is set is what matters here. Both name
  // and text start out empty, therefore equal, and so the first name becomes the text.
  auto* memo = new TMemo(&form);
  memo->SetName("Memo1");
  EXPECT_THAT(memo->Lines()->ToVector(), ElementsAre("Memo1"));
  memo->SetName("StatusMemo");
  EXPECT_EQ(memo->Text(), "StatusMemo");

  memo->SetText("");
  // The text is empty and the old name is StatusMemo, so they differ and the text stays as it is.
  memo->SetName("Renamed");
  EXPECT_EQ(memo->Lines()->Count(), 0);

  // The text matches the name again, this time because a line was added. The rule compares the
  // values at the time of renaming and keeps no memory of the text having been changed.
  memo->Lines()->Add("Renamed");
  memo->SetName("Again");
  EXPECT_EQ(memo->Text(), "Again");
  memo->Lines()->Add("more");
  memo->SetName("Last");
  EXPECT_EQ(memo->Text(), "Again\r\nmore");
}

TEST(Memo, OptionsShowInTheEditorBeforeAndAfterItExists)
{
  TForm form(nullptr);
  auto* early = Make<TMemo>(&form, "Early");
  // These are set before the form is shown and must be passed on when the editor is created; the
  // changes further down go to the editor that already exists.
  early->SetReadOnly(true);
  early->SetWordWrap(false);
  early->SetScrollBars(ssVertical);
  early->Font()->SetSize(10);
  early->SetColor(clYellow);
  form.Show();
  auto* editor = static_cast<QPlainTextEdit*>(NativeOf(early));
  EXPECT_TRUE(editor->isReadOnly());
  EXPECT_EQ(editor->lineWrapMode(), QPlainTextEdit::NoWrap);
  EXPECT_EQ(editor->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  // 10 points at 96 pixels per inch are 10 * 96 / 72 = 13.33, rounded to 13 pixels.
  EXPECT_EQ(editor->font().pixelSize(), 13);
  EXPECT_EQ(editor->palette().color(QPalette::Base), QColor(255, 255, 0));

  // Each row gives the horizontal policy, then the vertical one. A bar is either permanently shown
  // or permanently absent, never shown as needed, which is Qt's own default.
  const std::tuple<TScrollStyle, Qt::ScrollBarPolicy, Qt::ScrollBarPolicy> styles[] = {
      {ssNone, Qt::ScrollBarAlwaysOff, Qt::ScrollBarAlwaysOff},
      {ssHorizontal, Qt::ScrollBarAlwaysOn, Qt::ScrollBarAlwaysOff},
      {ssVertical, Qt::ScrollBarAlwaysOff, Qt::ScrollBarAlwaysOn},
      {ssBoth, Qt::ScrollBarAlwaysOn, Qt::ScrollBarAlwaysOn},
  };
  // The editor pointer is reused for each style, so a change of style must adjust the widget in
  // place and not replace it.
  for (const auto& [style, horizontal, vertical] : styles) {
    early->SetScrollBars(style);
    EXPECT_EQ(editor->horizontalScrollBarPolicy(), horizontal) << style;
    EXPECT_EQ(editor->verticalScrollBarPolicy(), vertical) << style;
  }
  early->SetReadOnly(false);
  early->SetWordWrap(true);
  EXPECT_FALSE(editor->isReadOnly());
  EXPECT_EQ(editor->lineWrapMode(), QPlainTextEdit::WidgetWidth);
}

struct Extent {
  int cx;
  int cy;
};

// The width of the text, and one line of the label's font.
Extent TextExtent(const TLabel& label, const std::string& text)
{
  // Measures on a canvas of its own that only borrows the label's font, so the expected size does
  // not come from the label's layout.
  TCanvas measure;
  measure.Font()->Assign(label.Font());
  return Extent{measure.TextWidth(text), measure.TextHeight(text)};
}

TEST(Label, AutoSizeFollowsCaptionAndFont)
{
  TForm form(nullptr);
  auto* label = Make<TLabel>(&form, "HeaderLabel");
  label->SetLeft(100);
  EXPECT_EQ(label->Caption(), "HeaderLabel");
  EXPECT_EQ(label->Width(), TextExtent(*label, "HeaderLabel").cx);

  label->SetCaption("");
  EXPECT_EQ(label->Width(), TextExtent(*label, " ").cx) << "an empty caption measures as one blank";
  // Taken in the original font, for comparison with the larger one set next.
  const int smallHeight = label->Height();

  label->Font()->SetName("DejaVu Serif");
  label->Font()->SetSize(18);
  label->Font()->SetStyle({fsBold});
  label->SetCaption("Settings Program");
  const Extent extent = TextExtent(*label, "Settings Program");
  // Bounds takes a width and a height, where Rect takes the right and bottom edges. The left edge
  // stays at 100 while the label grows.
  EXPECT_EQ(label->BoundsRect(), Bounds(100, 0, extent.cx, extent.cy));
  EXPECT_GT(label->Height(), smallHeight);

  label->SetAlignment(taRightJustify);
  label->SetCaption("Program");
  // The shorter caption narrows the label, so Left has to move right by the width lost.
  EXPECT_EQ(label->Left() + label->Width(), 100 + extent.cx) << "right-justified keeps its right edge";

  label->SetAutoSize(false);
  label->SetCaption("Settings Program, longer");
  // With AutoSize off the longer caption changes nothing: the width is still that of the last
  // caption measured.
  EXPECT_EQ(label->Width(), TextExtent(*label, "Program").cx);
}

// The columns where the label's rows of the form's buffer differ from the
// background.
std::pair<int, int> InkColumns(const TBitmap& buffer, const TRect& rows, TColor background)
{
  // These starting values lie outside the buffer on both sides, so without any ink the result is
  // the buffer's width and -1, which no expected position matches. The scan covers whole rows, so
  // ink that strays outside the label counts too.
  int first = buffer.Width();
  int last = -1;
  for (int y = rows.Top; y < rows.Bottom; ++y)
    for (int x = 0; x < buffer.Width(); ++x) {
      // A pixel takes four bytes, blue first, then green and red; the fourth is not looked at.
      const std::uint8_t* p = buffer.ScanLine(y) + 4 * x;
      if (RGB(p[2], p[1], p[0]) != ColorToRGB(background)) {
        first = std::min(first, x);
        last = std::max(last, x);
      }
    }
  return {first, last};
}

// Looks for an exact match and does not translate the colour, so it takes plain RGB colours and
// not the system colour constants. Blended pixels at the edge of a glyph do not match.
bool HasPixel(const TBitmap& buffer, const TRect& area, TColor color)
{
  for (int y = area.Top; y < area.Bottom; ++y)
    for (int x = area.Left; x < area.Right; ++x) {
      const std::uint8_t* p = buffer.ScanLine(y) + 4 * x;
      if (RGB(p[2], p[1], p[0]) == color)
        return true;
    }
  return false;
}

TEST(Label, AlignedTopSpansTheClientWidthAndAlignsItsText)
{
  TForm form(nullptr);
  form.SetColor(clAqua);
  auto* label = Make<TLabel>(&form, "HeaderLabel");
  label->Font()->SetSize(18);
  label->Font()->SetStyle({fsBold});
  label->Font()->SetColor(clRed);
  label->SetAlign(alTop);
  label->SetCaption("Wide Text");
  const int textWidth = TextExtent(*label, "Wide Text").cx;
  const int clientWidth = form.ClientWidth();
  ASSERT_EQ(label->BoundsRect(), Rect(0, 0, clientWidth, TextExtent(*label, "Wide Text").cy));

  // Ink lies inside the advance box, give or take the glyphs' side bearings.
  constexpr int Bearing = 3;
  const int left = 0;
  // The centred position halves the free space, rounded down.
  const int centre = (clientWidth - textWidth) / 2;
  const int right = clientWidth - textWidth;
  // Right to left swaps the sides; reading order alone does not.
  const std::tuple<TAlignment, TBiDiMode, int> cases[] = {
      {taLeftJustify, bdLeftToRight, left},
      {taCenter, bdLeftToRight, centre},
      {taRightJustify, bdLeftToRight, right},
      {taLeftJustify, bdRightToLeft, right},
      {taCenter, bdRightToLeft, centre},
      {taRightJustify, bdRightToLeft, left},
      {taLeftJustify, bdRightToLeftReadingOnly, left},
  };
  for (const auto& [alignment, bidiMode, textLeft] : cases) {
    label->SetAlignment(alignment);
    label->SetBiDiMode(bidiMode);
    // Alignment and reading direction are set before this call because it draws the form afresh
    // into the back buffer that the next lines read.
    form.PaintWindow();
    const auto [first, last] = InkColumns(*form.BackBuffer(), label->BoundsRect(), clAqua);
    EXPECT_NEAR(first, textLeft, Bearing) << alignment << " " << bidiMode;
    // The last inked column is inclusive: text 100 wide that starts at 0 ends in column 99.
    EXPECT_NEAR(last, textLeft + textWidth - 1, Bearing) << alignment << " " << bidiMode;
    EXPECT_TRUE(HasPixel(*form.BackBuffer(), label->BoundsRect(), clRed)) << alignment;
  }
}

TEST(Label, BackgroundIsTheParentsUnlessColouredOrTransparent)
{
  TForm form(nullptr);
  form.SetColor(clAqua);
  auto* label = Make<TLabel>(&form, "Label");
  label->SetCaption("");
  label->SetAutoSize(false);
  label->SetBounds(10, 10, 40, 20);
  const TRect area = label->BoundsRect();

  form.PaintWindow();
  // The point (20, 20) lies inside the label, which covers 10 to 50 across and 10 to 30 down. The
  // caption is empty, so only background can be there.
  EXPECT_EQ(form.BackBuffer()->Canvas()->Pixel(20, 20), clAqua);
  label->SetColor(clYellow);
  EXPECT_FALSE(label->ParentColor());
  form.PaintWindow();
  EXPECT_EQ(form.BackBuffer()->Canvas()->Pixel(20, 20), clYellow);
  // The label's own colour is still yellow, but being transparent it no longer fills its area with
  // it.
  label->SetTransparent(true);
  form.PaintWindow();
  EXPECT_FALSE(HasPixel(*form.BackBuffer(), area, clYellow));
}

// What a form's paint left in the pixels of its window, in client
// coordinates.
class WindowPixels {
public:
  explicit WindowPixels(TWinControl& control) : client_(control.Native()->Client()) {}
  // The cast holds for Qt's raster backing store, whose paint device is a QImage. The reference is
  // writable, and a test uses that to plant a pixel.
  QImage& Store() const { return *static_cast<QImage*>(client_->backingStore()->paintDevice()); }
  // The backing store belongs to the whole window, so client coordinates are shifted by whatever
  // lies above or beside the client, such as a menu bar.
  QPoint Offset() const { return client_->mapTo(client_->window(), QPoint(0, 0)); }
  TColor At(int x, int y) const
  {
    // Coordinates are used as pixel positions without scaling, so this fits a device pixel ratio
    // of 1.
    const QRgb pixel = Store().pixel(Offset() + QPoint(x, y));
    return RGB(qRed(pixel), qGreen(pixel), qBlue(pixel));
  }

private:
  QWidget* client_;
};

void ShowPainted(TForm& form)
{
  form.Show();
  ASSERT_TRUE(QTest::qWaitFor([&form] { return form.Painted(); }));
}

TEST(Surface, AFormPaintsStraightIntoItsWindowWhatItsBufferWouldHold)
{
  TForm form(nullptr);
  form.SetColor(clAqua);
  form.SetClientWidth(120);
  form.SetClientHeight(80);
  auto* label = Make<TLabel>(&form, "Label");
  label->SetCaption("Ink");
  label->Font()->SetColor(clRed);
  label->SetBounds(10, 10, 40, 20);
  auto* panel = Make<TPanel>(&form, "Panel");
  panel->SetBounds(60, 30, 40, 30);
  panel->SetColor(clYellow);
  panel->SetCaption("");
  ShowPainted(form);
  // Has to be checked before PaintWindow is called below, since that call creates the buffer.
  EXPECT_EQ(form.BackBuffer(), nullptr) << "no buffer of the whole window is kept";

  const WindowPixels window(form);
  form.PaintWindow();
  TBitmap& expected = *form.BackBuffer();
  int differing = 0;
  // The panel's area is left out of the comparison: it is a windowed control that paints itself,
  // so the form's buffer does not hold it.
  for (int y = 0; y < expected.Height(); ++y)
    for (int x = 0; x < expected.Width(); ++x)
      if (!PtInRect(panel->BoundsRect(), Point(x, y)) && window.At(x, y) != expected.Canvas()->Pixel(x, y))
        ++differing;
  EXPECT_EQ(differing, 0);
  EXPECT_TRUE(HasPixel(expected, label->BoundsRect(), clRed));
  EXPECT_EQ(window.At(70, 40), clYellow) << "the panel paints itself over the form";
}

TEST(Surface, APaintWritesOnlyInsideTheAreaToPaint)
{
  TForm form(nullptr);
  form.SetColor(clAqua);
  auto* label = Make<TLabel>(&form, "Label");
  label->SetCaption("");
  label->SetAutoSize(false);
  label->SetBounds(10, 10, 40, 20);
  ShowPainted(form);
  // Lets paints that are still queued finish, so that none of them wipes out the pixel planted
  // next.
  QCoreApplication::processEvents();
  const WindowPixels window(form);
  // Written behind the form's back at a point outside the label. Only another paint of that area
  // could remove it.
  window.Store().setPixel(window.Offset() + QPoint(2, 2), qRgb(255, 0, 255));

  label->SetColor(clYellow);
  // Waiting for the label's new colour proves that the paint took place before the planted pixel
  // is looked at.
  ASSERT_TRUE(QTest::qWaitFor([&window] { return window.At(20, 20) == clYellow; }));
  EXPECT_EQ(window.At(2, 2), clFuchsia) << "outside the label, nothing was painted again";
}

// Rendered into a transparent image with an alpha channel, as a Wayland
// buffer has one, along each way the layer hands its pixels to Qt. Its
// bitmaps leave the fourth byte 0.
TEST(Surface, EveryPixelHandedToQtIsOpaque)
{
  const struct {
    const char* path;
    qreal ratio;
  } cases[] = {{"straight into the window", 1}, {"at a high density", 2}};
  for (const auto& c : cases) {
    TForm form(nullptr);
    // The panel gets neither a name nor a caption, so the middle of it is plain colour when it is
    // read below.
    auto* panel = new TPanel(&form);
    panel->SetBounds(0, 0, 60, 40);
    panel->SetColor(clYellow);
    panel->SetParent(&form);
    ShowPainted(form);
    QWidget* client = panel->Native()->Client();
    // The image is sized in device pixels: at ratio 2 the 60 by 40 client needs 120 by 80.
    QImage image(client->size() * c.ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(c.ratio);
    // Starting from full transparency exposes pixels that were never painted as well as those
    // handed over with an alpha of 0.
    image.fill(Qt::transparent);
    client->render(&image);
    int translucent = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        translucent += qAlpha(image.pixel(x, y)) != 255 ? 1 : 0;
    EXPECT_EQ(translucent, 0) << c.path;
    EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2), QColor(Qt::yellow)) << c.path;
  }
}

std::size_t PageSize()
{
  return static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// Pixels on pages that are not mapped yet, as a window's are after a resize.
class FreshPixels {
public:
  FreshPixels(int width, int height)
      : width_(width),
        height_(height),
        size_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4),
        data_(mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0))
  {}
  ~FreshPixels() { munmap(data_, size_); }
  // A copy would unmap the same memory a second time.
  FreshPixels(const FreshPixels&) = delete;
  FreshPixels& operator=(const FreshPixels&) = delete;

  void* Data() const { return data_; }
  // The image wraps the mapped memory without copying or owning it, so it must not outlive this
  // object.
  QImage Image() const { return {static_cast<uchar*>(data_), width_, height_, width_ * 4, QImage::Format_RGB32}; }
  // Rounds up to whole pages: 600 by 400 pixels take 960000 bytes, which is 234.4 pages of 4096
  // bytes, so 235.
  std::uint64_t Pages() const { return (size_ + PageSize() - 1) / PageSize(); }

private:
  int width_;
  int height_;
  // Must stay declared before the pointer to the data, whose initialiser passes this size to mmap.
  std::size_t size_;
  void* data_;
};

bool KernelMapsPagesOnRequest()
{
  // 1024 pixels of 4 bytes fill one page of 4096 bytes. A kernel that does not know this advice
  // refuses it, and the answer is then false.
  const FreshPixels probe(1024, 1);
  return madvise(probe.Data(), PageSize(), MADV_POPULATE_WRITE) == 0;
}

// The page faults this thread takes from its construction on, where the
// kernel lets a process count its own.
class PageFaultCount {
public:
  PageFaultCount()
  {
    perf_event_attr attributes{};
    attributes.type = PERF_TYPE_SOFTWARE;
    attributes.size = sizeof attributes;
    attributes.config = PERF_COUNT_SW_PAGE_FAULTS;
    // Only faults taken in user mode are counted, so pages the kernel fills on request do not add
    // to the number.
    attributes.exclude_kernel = 1;
    attributes.exclude_hv = 1;
    // Called through syscall because the C library has no wrapper. The arguments mean this thread,
    // on any processor, in no group; the counter is not created disabled, so it runs from here on.
    fd_ = static_cast<int>(syscall(SYS_perf_event_open, &attributes, 0, -1, -1, 0));
  }
  ~PageFaultCount()
  {
    if (fd_ >= 0)
      close(fd_);
  }
  PageFaultCount(const PageFaultCount&) = delete;
  PageFaultCount& operator=(const PageFaultCount&) = delete;

  bool Available() const { return fd_ >= 0; }
  std::uint64_t Value() const
  {
    std::uint64_t value = 0;
    return read(fd_, &value, sizeof value) == sizeof value ? value : 0;
  }

private:
  int fd_ = -1;
};

// Adds an item to a menu at its next paint, as controls that list themselves
// in their form's menu do.
class MenuListingControl : public TGraphicControl {
public:
  MenuListingControl(TForm& form, TMenu& menu) : TGraphicControl(&form), menu_(menu)
  {
    SetBounds(10, 10, 40, 20);
    SetParent(&form);
  }
  // Only stores the caption; the caller still has to bring about a paint.
  void ListAtNextPaint(const std::string& caption) { caption_ = caption; }
  void Paint() override
  {
    if (caption_.empty())
      return;
    auto* item = new TMenuItem(&menu_);
    item->SetCaption(caption_);
    menu_.Items()->Add(item);
    // Cleared so that one request adds one item however often the control is painted, and cleared
    // before the callback, which may itself cause painting.
    caption_.clear();
    if (AfterListing)
      AfterListing();
  }
  std::function<void()> AfterListing;

private:
  TMenu& menu_;
  std::string caption_;
};

// Counts the paint events a widget receives.
class PaintEvents : public QObject {
public:
  explicit PaintEvents(QWidget* widget) { widget->installEventFilter(this); }
  int Count() const { return count_; }

protected:
  bool eventFilter(QObject*, QEvent* event) override
  {
    count_ += event->type() == QEvent::Paint ? 1 : 0;
    // Returning false passes the event on, so the widget still paints.
    return false;
  }

private:
  int count_ = 0;
};

// Whether the window's pixels under the bar are what the bar, with the items
// it has now, paints.
bool WindowShowsTheBarAsItIs(QMenuBar* bar)
{
  const QImage& store = *static_cast<QImage*>(bar->backingStore()->paintDevice());
  const qreal ratio = store.devicePixelRatio();
  // Turns the bar's position and size from logical units into device pixels, the unit in which the
  // stored image is copied.
  const QRect area(bar->mapTo(bar->window(), QPoint(0, 0)) * ratio, bar->size() * ratio);
  // Both sides are brought to one format without alpha, so that only visible colours are compared.
  // The grab sends the bar a paint event, which a paint counter on the bar counts as well.
  return store.copy(area).convertToFormat(QImage::Format_RGB32) ==
      bar->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// A window's first paint paints its bar after its client, so an item that a
// control adds while it paints shows in that same pass; one more pass for
// the bar would make the window system take a second frame.
TEST(MenuBar, AnItemAddedWhileTheWindowPaintsShowsWithoutAPassOfItsOwn)
{
  TForm form(nullptr);
  auto* menu = new TMainMenu(&form);
  auto* file = new TMenuItem(&form);
  file->SetCaption("&File");
  menu->Items()->Add(file);
  form.SetMenu(menu);
  auto* control = new MenuListingControl(form, *menu);
  control->ListAtNextPaint("&Settings");
  // Creates the native window without showing it, so the counter is in place before the first
  // paint.
  form.HandleNeeded();
  auto* bar = NativeOf(&form)->findChild<QMenuBar*>();
  ASSERT_NE(bar, nullptr);
  const PaintEvents barPaints(bar);

  ShowPainted(form);
  // Leaves time for an unwanted second pass to arrive before the count is checked.
  QTest::qWait(50);
  // Read before the pixel comparison below, whose grab would raise the count. The later count is
  // taken anew after that grab for the same reason.
  EXPECT_EQ(barPaints.Count(), 1);
  EXPECT_EQ(bar->actions().size(), 2);
  EXPECT_TRUE(WindowShowsTheBarAsItIs(bar)) << "the first frame shows the added item";

  // A later paint of the client alone does not cover the bar: the bar
  // paints again on its own.
  const int before = barPaints.Count();
  control->ListAtNextPaint("&Options");
  control->Invalidate();
  ASSERT_TRUE(QTest::qWaitFor([&] { return barPaints.Count() > before; }));
  EXPECT_EQ(bar->actions().size(), 3);
  EXPECT_TRUE(WindowShowsTheBarAsItIs(bar));

  // Nor does a grab of the bar meanwhile, which paints it elsewhere.
  control->AfterListing = [bar] { bar->grab(); };
  control->ListAtNextPaint("&Calibration");
  control->Invalidate();
  // Waits for the item and not for a paint count, because the grab in the callback raises the
  // count without changing the window.
  ASSERT_TRUE(QTest::qWaitFor([&] { return bar->actions().size() == 4; }));
  EXPECT_TRUE(QTest::qWaitFor([&] { return WindowShowsTheBarAsItIs(bar); }));
}

// Straight into the window, and scaled at a high density, which draws
// through buffers of its own.
TEST(Surface, AFirstPaintOntoFreshPixelsMapsThemWithoutAFaultPerPage)
{
  if (!KernelMapsPagesOnRequest())
    GTEST_SKIP() << "this kernel maps pages only as they are written";
  TForm form(nullptr);
  form.SetClientWidth(640);
  form.SetClientHeight(440);
  auto* panel = new TPanel(&form);
  panel->SetBounds(0, 0, 600, 400);
  panel->SetColor(clYellow);
  panel->SetParent(&form);
  ShowPainted(form);
  for (const int ratio : {1, 2}) {
    // Fresh memory for each ratio: pages already written in an earlier round would cause no
    // faults.
    const FreshPixels pixels(600 * ratio, 400 * ratio);
    QImage image = pixels.Image();
    image.setDevicePixelRatio(ratio);

    const PageFaultCount faults;
    if (!faults.Available())
      GTEST_SKIP() << "this kernel does not let the test count its page faults";
    panel->Native()->Client()->render(&image);
    // Read straight after rendering, so the checks that follow are not counted.
    const std::uint64_t taken = faults.Value();

    EXPECT_EQ(image.pixelColor(300 * ratio, 200 * ratio), QColor(Qt::yellow)) << "at " << ratio;
    // One fault per page would already reach the page count, so staying below it shows that pages
    // were mapped in groups.
    EXPECT_LT(taken, pixels.Pages()) << "at " << ratio << ", the window's pages were mapped one fault at a time";
  }
}

} // namespace
