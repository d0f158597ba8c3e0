/*
 * Runs a setup supporter on a freshly created main form and checks what it builds: header label,
 * help, support and card windows, menu item and timer. Tests set the supporter's fields and events
 * first, then call RunSetup or let Application->Idle do it, and then send timer ticks by hand. The
 * timer serves two ends: a pending help window takes the first tick, and later ticks run
 * calibration passes. Screen size, timer refusal, message boxes and the card count are replaced by
 * process-wide overrides, so whatever sets one must also undo it.
 */
#include "SetupCtrls/SetupCtrls.h"

#include "LLKPXWDM/LLKPXWDM.h"
#include "app/template.h"
#include "support/HelpTexts.h"
#include "support/MessageBoxRecorder.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

// The card count function is a plain function pointer and cannot carry an object, so its answer
// lives in a global. The value survives from test to test; a test that depends on the count sets
// it through ListCards.
std::int32_t g_cardCount = 0;
std::int32_t TestCardCount()
{
  return g_cardCount;
}

// Describes cards from a list, or fails when told to.
struct CardSource {
  std::string Describe(TObject* sender, int index)
  {
    // Checked on every query, also on the one that is about to fail.
    EXPECT_NE(sender, nullptr);
    if (fail)
      throw Exception("card query failed");
    // The bounds-checked at() turns a query beyond the list into an exception. With an empty list,
    // a single query for a card is enough to make the test notice.
    return texts.at(static_cast<std::size_t>(index));
  }
  std::vector<std::string> texts;
  bool fail = false;
};

// The main form created as the application's main form, on an 800 × 450
// screen unless a test says otherwise; the card count comes from the test.
class SupporterTest : public ::testing::Test {
protected:
  SupporterTest()
  {
    // Screen and the driver function pointer are shared by the whole process; the destructor puts
    // back what is set here.
    Screen->SetSizeOverride(800, 450);
    LLKPXWDM::GetNumCards = TestCardCount;
    Application->CreateForm(&form);
    sup = form->SetSup;
  }
  ~SupporterTest() override
  {
    // The form goes first, while the card source its supporter's event points to still exists:
    // members are destroyed after this body. The supporter is only borrowed from the form and is
    // not deleted here. The pixel density and the timer refusal are reset for every test, though
    // few set them.
    delete form;
    Screen->SetSizeOverride(0, 0);
    Screen->SetPixelsPerInchOverride(0);
    SetTimersRefused(false);
    LLKPXWDM::GetNumCards = nullptr;
  }

  // A fresh main form, for a fresh setup.
  void Recreate()
  {
    // The new supporter starts without the events and fields set on the old one, so a test calls
    // ListCards and sets its flags after this, not before. The card count and the texts in the
    // fixture do carry over.
    delete form;
    Application->CreateForm(&form);
    sup = form->SetSup;
  }
  void Tick()
  {
    // Hands the timer message straight to the supporter's window procedure, so no test has to wait
    // for real time. The 1 is the timer's id, the same one TimerRunning asks about.
    TMessage message{WM_TIMER, 1, 0, 0};
    sup->TimerWndProc(message);
  }
  bool TimerRunning() const
  {
    // Windows has no call that asks whether a timer exists, but KillTimer succeeds only for one
    // that does. A timer found this way is therefore stopped and must be set again under the same
    // id, which also starts its interval anew.
    const bool running = KillTimer(sup->TimerWindow(), 1);
    if (running)
      SetTimer(sup->TimerWindow(), 1, 100, nullptr);
    return running;
  }
  void ListCards(std::int32_t count, std::vector<std::string> texts)
  {
    // Count and texts are set separately so that a test can let them disagree, such as a count of
    // 65 with no texts at all.
    g_cardCount = count;
    cards.texts = std::move(texts);
    // The event holds the address of the fixture's own card source, so changing that source later,
    // as with its fail flag, still takes effect.
    sup->OnGetCardString = TPCIEvent(&cards, &CardSource::Describe);
  }
  TMenuItem* FileMenu() const { return form->File1; }

  TMainForm* form = nullptr;
  TSetupSupporter* sup = nullptr;
  CardSource cards;
};

// The idle event is a one-shot: the first idle call runs the setup and clears the event.
TEST_F(SupporterTest, TheMainFormsSetup)
{
  EXPECT_EQ(Application->OnIdle, TIdleEvent(sup, &TSetupSupporter::ApplicationIdle));
  Application->Idle();
  EXPECT_FALSE(Application->OnIdle);
  // The object half of the event must be gone too, so that no pointer to the supporter stays
  // behind in the application.
  EXPECT_EQ(Application->OnIdle.Data(), nullptr);

  EXPECT_EQ(sup->HeaderLabel()->Caption(), "QB-6120(A) Settings Program");
  EXPECT_EQ(sup->HeaderLabel()->Owner(), form);
  EXPECT_EQ(sup->HeaderLabel()->Align(), alTop);
  EXPECT_EQ(sup->HeaderLabel()->Font()->Name(), "Tahoma");
  // What counts is whether OnGetCardString is assigned. Without it there is no cards window,
  // whereas a count of 0 with the event assigned still gives a window that says no card was found.
  EXPECT_EQ(sup->PCIForm(), nullptr);
  EXPECT_EQ(FileMenu()->Count(), 1) << "no cards item";
  EXPECT_EQ(sup->HelpText(), HelpTextCases[0].Text());
  EXPECT_EQ(sup->TechText(),
      "There are several ways to get technical support. First and fastest is to skim the relevant sections of "
      "the manual. However, some questions require personal assistance, and VORAN stands ready to provide that "
      "help. You can call us between 8 am and 5 pm Pacific Time at 1-800-555-0142 for any of your product "
      "questions.\r\n\r\nIn order to provide the best and fastest support possible, we ask that you be at your "
      "computer when you call, and have the VORAN product manual and Software Master CD at hand.");
  EXPECT_EQ(sup->TechForm()->TechMemo->Lines()->Count(), 3) << "two paragraphs with an empty line between";
  // The setup only builds the windows. Help is marked as pending and waits for the first tick;
  // support waits for its menu item.
  EXPECT_FALSE(sup->HelpForm()->Visible());
  EXPECT_FALSE(sup->TechForm()->Visible());
  EXPECT_TRUE(sup->ShowHelpPending());
  EXPECT_TRUE(TimerRunning());
  EXPECT_TRUE(sup->HelpForm()->HandleAllocated()) << "the tick only has to show it";

  Tick();
  EXPECT_TRUE(sup->HelpForm()->Visible());
  EXPECT_FALSE(sup->ShowHelpPending());
  EXPECT_FALSE(TimerRunning()) << "one tick, then the timer stops for good";
}

// Each case needs a fresh form, and its flags must be set before RunSetup, since the text is made
// there. Cases without cards leave the card event unassigned, which is not the same as a count of
// 0.
TEST_F(SupporterTest, HelpTextPerCase)
{
  for (const HelpTextCase& c : HelpTextCases) {
    SCOPED_TRACE(c.name);
    Recreate();
    sup->bSeries = c.series;
    sup->MultiPort = c.multiPort;
    if (c.cards)
      ListCards(c.cardCount, std::vector<std::string>(static_cast<std::size_t>(c.cardCount), "A"));
    sup->RunSetup();
    EXPECT_EQ(sup->HelpText(), c.Text());
  }
}

// The run of the help window's document that holds the text.
std::optional<TRtfRun> RunHolding(const TRtfDocument& document, const std::string& text)
{
  // Takes the first run that contains the text. A text split over two runs is not found, and the
  // result is then empty. The run is returned as a copy, so it does not depend on the document
  // staying as it is.
  for (const TRtfParagraph& paragraph : document.paragraphs)
    for (const TRtfRun& run : paragraph.runs)
      if (run.text.find(text) != std::string::npos)
        return run;
  return std::nullopt;
}

TEST_F(SupporterTest, TheHelpWindowShowsItsTitleBoldAndTheCirclesInTheirColours)
{
  sup->RunSetup();
  const TRtfDocument& document = sup->HelpForm()->HelpRich->Document();
  struct Case {
    const char* text;
    int halfPoints;
    TRtfColor color;
  };
  // RTF gives font sizes in half points, so 32 is a 16 point title and 24 is 12 point text.
  const Case cases[] = {
      {"VORAN QB-6120(A) Settings Program", 32, {64, 64, 64}},
      {"Yellow circles", 24, {255, 255, 64}},
      {"Blue circles", 24, {64, 64, 255}},
      {"Red circles", 24, {255, 64, 64}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<TRtfRun> run = RunHolding(document, c.text);
    ASSERT_TRUE(run);
    // The search also accepts a longer run that merely contains the words. Only equality shows
    // that the formatting starts and ends with them.
    EXPECT_EQ(run->text, c.text) << "a run of its own";
    EXPECT_TRUE(run->format.bold);
    EXPECT_EQ(run->format.halfPoints, c.halfPoints);
    EXPECT_EQ(run->format.color, c.color);
    EXPECT_EQ(run->format.fontName, "Verdana");
  }
  // Ordinary text has the same 12 points as the circle names, so it is the missing bold that sets
  // it apart.
  const std::optional<TRtfRun> body = RunHolding(document, "This program will help you");
  ASSERT_TRUE(body);
  EXPECT_FALSE(body->format.bold);
  EXPECT_EQ(body->format.halfPoints, 24);
}

TEST_F(SupporterTest, ValuesOutsideAsciiAndRtfSpecialsShowAsTyped)
{
  sup->CompanyName = "Caf\xC3\xA9 {A}\\B";
  sup->RunSetup();
  EXPECT_NE(sup->HelpText().find("{\\b Caf\\u233? \\{A\\}\\\\B QB-6120(A) Settings Program}"), std::string::npos);
}

// Each label keeps its font on the form it stands on, and its height is
// measured in that font, not in one it had on the way.
TEST_F(SupporterTest, TheTwoBoldLabelsFonts)
{
  sup->RunSetup();
  struct Case {
    const TLabel* label;
    const char* name;
    int points;
    TColor color;
  };
  for (const Case& c : {Case{sup->HeaderLabel(), "Tahoma", 18, clBlack},
           Case{sup->HelpForm()->HelpLabel, "Verdana", 12, clWindowText}}) {
    SCOPED_TRACE(c.name);
    const TFont* font = c.label->Font();
    EXPECT_EQ(font->Name(), c.name);
    EXPECT_EQ(font->Size(), c.points);
    EXPECT_EQ(font->Style(), TFontStyles{fsBold});
    EXPECT_EQ(font->Color(), c.color);
    // A label that still took its parent's font would lose its own as soon as the parent's
    // changed.
    EXPECT_FALSE(c.label->ParentFont());
    // A separate canvas gives the expected height from name, size and style alone. Measuring with
    // the label's own font would not show a height left over from another one.
    TCanvas measure;
    measure.Font()->SetName(c.name);
    measure.Font()->SetSize(c.points);
    measure.Font()->SetStyle({fsBold});
    EXPECT_EQ(c.label->Height(), measure.TextHeight(c.label->Caption()));
  }
}

// The fixture's 800 × 450 screen leaves the layout unscaled, so these are the sizes as designed.
// The card list is there because the cards window is not built without the event.
TEST_F(SupporterTest, WindowLayoutsBeforeScaling)
{
  ListCards(1, {"A"});
  sup->RunSetup();
  THelpForm* help = sup->HelpForm();
  EXPECT_EQ(help->Name(), "HelpForm");
  EXPECT_EQ(help->Caption(), "Instructions for Settings utility");
  EXPECT_EQ(help->FormStyle(), fsStayOnTop);
  EXPECT_EQ(help->Position(), poMainFormCenter);
  EXPECT_EQ(help->ClientWidth(), 305);
  EXPECT_EQ(help->ClientHeight(), 138);
  EXPECT_EQ(help->HelpLabel->Top(), 0);
  EXPECT_EQ(help->HelpLabel->Width(), 305);
  EXPECT_EQ(help->HelpLabel->Caption(), "How to use this program");
  // The text ends at 24 + 73 = 97, and the button starts 8 pixels below it at 105. The button ends
  // at 130, 8 above the bottom edge of 138, and is centred: 66 + 173 + 66 = 305.
  EXPECT_EQ(help->HelpRich->BoundsRect(), Bounds(0, 24, 305, 73));
  // In hexadecimal this is DDDDDD, a light grey with equal red, green and blue.
  EXPECT_EQ(help->HelpRich->Color(), 14540253);
  EXPECT_EQ(help->StartButton->BoundsRect(), Bounds(66, 105, 173, 25));
  // Default and Cancel together let both Enter and Escape press Start.
  EXPECT_TRUE(help->StartButton->Default());
  EXPECT_TRUE(help->StartButton->Cancel());

  TTechForm* tech = sup->TechForm();
  EXPECT_EQ(tech->Caption(), "Technical Support");
  EXPECT_EQ(tech->Position(), poDefaultPosOnly);
  EXPECT_EQ(tech->ClientWidth(), 305);
  EXPECT_EQ(tech->ClientHeight(), 122);
  EXPECT_EQ(tech->TechMemo->BoundsRect(), Bounds(0, 0, 305, 89));
  // Centred: (305 - 73) / 2 = 116. The button starts 8 pixels below the memo and ends flush with
  // the client area, 97 + 25 = 122.
  EXPECT_EQ(tech->CloseButton->BoundsRect(), Bounds(116, 97, 73, 25));

  TPCIForm* cardsForm = sup->PCIForm();
  ASSERT_NE(cardsForm, nullptr);
  EXPECT_EQ(cardsForm->Caption(), "QB-6120(A) Cards installed");
  EXPECT_EQ(cardsForm->ClientWidth(), 305);
  EXPECT_EQ(cardsForm->ClientHeight(), 122);
  EXPECT_EQ(cardsForm->PCIMemo->BoundsRect(), Bounds(0, 0, 305, 89));
  // One pixel further left than the button of the support window; the two layouts are not
  // interchangeable.
  EXPECT_EQ(cardsForm->CloseButton->BoundsRect(), Bounds(115, 97, 73, 25));

  tech->SetClientWidth(405);
  EXPECT_EQ(tech->TechMemo->Width(), 405) << "anchored to all sides";
  // The old centre is 116 + 36 = 152, with 36 as half of 73 rounded down. Scaled it is 152 * 405 /
  // 305 = 201, also rounded down, so the left edge lands at 165. Multiplying before dividing keeps
  // the rounding to one step.
  EXPECT_EQ(tech->CloseButton->Left(), (116 + 36) * 405 / 305 - 36)
      << "anchored to neither side: its centre keeps its proportion";
}

TEST_F(SupporterTest, TheHelpWindowScalesWithTheScreen)
{
  struct Case {
    int width, height, clientWidth, clientHeight;
  };
  // The sizes fit a factor that is the smaller of width / 800 and height / 450, but at least 1. A
  // screen of 640 × 480 therefore does not shrink the window, and 2000 × 450 does not widen it.
  // For 1920 × 1080 both ratios are 2.4, giving 732 and 331.2, cut to 331. For 1000 × 750 the
  // width decides with 1.25, giving 381.25 and 172.5, which become 381 and 172.
  const Case cases[] = {
      {800, 450, 305, 138}, {640, 480, 305, 138}, {2000, 450, 305, 138}, {1920, 1080, 732, 331}, {1000, 750, 381, 172}};
  for (const Case& c : cases) {
    Recreate();
    Screen->SetSizeOverride(c.width, c.height);
    sup->RunSetup();
    EXPECT_EQ(sup->HelpForm()->ClientWidth(), c.clientWidth) << c.width << " x " << c.height;
    EXPECT_EQ(sup->HelpForm()->ClientHeight(), c.clientHeight) << c.width << " x " << c.height;
  }
}

// A 1280 × 800 screen at 100, 150, 200 and 300 % display scaling: the
// window keeps the size it has at 100 % as far as the screen holds it, so
// that the scaled fonts show the same text.
TEST_F(SupporterTest, TheHelpWindowScalesWithTheScreensDevicePixelsWithinTheScreen)
{
  struct Case {
    int width, height, pixelsPerInch, clientWidth, clientHeight;
  };
  // The factor comes from device pixels: 640 × 400 at 192 per inch counts as 1280 × 800, so 1280 /
  // 800 = 1.6 gives 488 and 220.8, rounded to 221. In the last case 488 would not fit a screen 427
  // wide. The client width is held to 419, and the height follows in proportion: 138 * 419 / 305 =
  // 189.6, rounded to 190.
  const Case cases[] = {
      {1280, 800, 96, 488, 221}, {853, 533, 144, 488, 221}, {640, 400, 192, 488, 221}, {427, 267, 288, 419, 190}};
  for (const Case& c : cases) {
    Recreate();
    // Both overrides must be in place before RunSetup, which builds the help window and gives it
    // its size.
    Screen->SetSizeOverride(c.width, c.height);
    Screen->SetPixelsPerInchOverride(c.pixelsPerInch);
    sup->RunSetup();
    EXPECT_EQ(sup->HelpForm()->ClientWidth(), c.clientWidth) << c.pixelsPerInch;
    EXPECT_EQ(sup->HelpForm()->ClientHeight(), c.clientHeight) << c.pixelsPerInch;
    // Width and Height include the window's frame, so the whole window has to fit, not just its
    // client area.
    EXPECT_LE(sup->HelpForm()->Width(), c.width) << c.pixelsPerInch;
    EXPECT_LE(sup->HelpForm()->Height(), c.height) << c.pixelsPerInch;
  }
}

TEST_F(SupporterTest, CardsWindowListsTheCardsThatDescribeThemselves)
{
  struct Case {
    std::int32_t count;
    std::vector<std::string> texts;
    bool series;
    std::vector<std::string> lines;
    const char* header;
  };
  // A card with an empty description is skipped, so A, empty, C lists two lines. If every
  // description is empty, or the count is 0 or negative, list and header both say that none was
  // found. 64 is the highest count still accepted.
  const Case cases[] = {
      {0, {}, false, {"No Card Found"}, "No QB-6120(A) Found"},
      {-1, {}, true, {"No Card Found"}, "No QB-6120(A) Series Card Found"},
      {3, {"A", "", "C"}, false, {"A", "C"}, "QB-6120(A) Settings Program"},
      {3, {"A", "", "C"}, true, {"A", "C"}, "QB-6120(A) Series Settings Program"},
      {2, {"", ""}, false, {"No Card Found"}, "No QB-6120(A) Found"},
      {64, std::vector<std::string>(64, "A"), false, std::vector<std::string>(64, "A"), "QB-6120(A) Settings Program"},
  };
  for (const Case& c : cases) {
    Recreate();
    sup->bSeries = c.series;
    ListCards(c.count, c.texts);
    sup->RunSetup();
    ASSERT_NE(sup->PCIForm(), nullptr);
    EXPECT_TRUE(sup->PCIForm()->Visible()) << "shown at start";
    EXPECT_EQ(sup->PCIForm()->PCIMemo->Lines()->ToVector(), c.lines) << "count " << c.count;
    EXPECT_EQ(sup->HeaderLabel()->Caption(), c.header);
    ASSERT_EQ(FileMenu()->Count(), 2);
    // The new item goes in front of the one the File menu already has.
    TMenuItem* display = FileMenu()->Items(0);
    EXPECT_EQ(display->Name(), "DisplayPCI");
    EXPECT_EQ(display->Caption(), "Display QB-6120(A) Cards Installed");
    // Owned by the menu item it stands under, the new item is freed together with it.
    EXPECT_EQ(display->Owner(), FileMenu());
  }
}

// More cards than a computer holds is the driver library's error: shown
// once, no card asked for, and the setup goes on.
TEST_F(SupporterTest, ACardCountAboveTheBoundIsReportedOnceAndListsNoCard)
{
  // 65 is the first count over the bound. The largest 32-bit value shows that the count is refused
  // before anything is looped over or reserved for it.
  for (const std::int32_t count : {65, INT32_MAX}) {
    SCOPED_TRACE(count);
    Recreate();
    // Made anew for each count, so the single box expected below belongs to this case alone.
    MessageBoxRecorder boxes;
    // With no texts, asking for even one card would throw from the card source and change the
    // message.
    ListCards(count, {});
    sup->RunSetup();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text,
        "The card driver library reports " + std::to_string(count) + " cards, more than the 64 a computer can hold.");
    EXPECT_EQ(sup->PCIForm()->PCIMemo->Lines()->ToVector(), std::vector<std::string>{"No Card Found"});
    EXPECT_EQ(sup->HeaderLabel()->Caption(), "No QB-6120(A) Found");
    EXPECT_TRUE(TimerRunning()) << "the help window still opens";
  }
}

TEST_F(SupporterTest, TheCardsItemNeedsAFileMenuCaptionedExactly)
{
  // The caption is compared as a whole, with its ampersand and its case. When nothing matches,
  // just the menu item is left out; the cards window is still built.
  for (const char* caption : {"File", "&file"}) {
    Recreate();
    FileMenu()->SetCaption(caption);
    ListCards(1, {"A"});
    sup->RunSetup();
    EXPECT_EQ(FileMenu()->Count(), 1) << caption;
    EXPECT_NE(sup->PCIForm(), nullptr);
  }
}

TEST_F(SupporterTest, WindowsHideAndShowAgain)
{
  ListCards(1, {"A"});
  sup->RunSetup();
  // Close hides the window and does not free it, which is why the menu item can show the same one
  // again.
  sup->PCIForm()->CloseButton->Click();
  EXPECT_FALSE(sup->PCIForm()->Visible());
  FileMenu()->Items(0)->Click();
  EXPECT_TRUE(sup->PCIForm()->Visible());
  form->TechnicalSupport1->Click();
  EXPECT_TRUE(sup->TechForm()->Visible());
  sup->TechForm()->CloseButton->Click();
  EXPECT_FALSE(sup->TechForm()->Visible());
  form->Howtousethisprogram1->Click();
  EXPECT_TRUE(sup->HelpForm()->Visible());
  // The handler finds its window through the button that was clicked, so a sender of another type
  // is refused. A null sender gets a different error, tested further down.
  EXPECT_THROW(sup->CloseButtonClick(sup), EInvalidCast);
}

TEST_F(SupporterTest, StartHidesTheHelpAndOpensTheFirstPopupPinned)
{
  sup->RunSetup();
  form->BoardImage1->PaintWindow();
  // Puts the mouse in a corner, so that the popup is seen to open through Start and not through
  // the mouse resting on a highlight. The override takes a pointer, so this variable must live
  // until it is lifted.
  TPoint away{1, 1};
  SetCursorPosOverride(&away);
  Tick();
  sup->HelpForm()->StartButton->Click();
  // Lifted before the first ASSERT, which could leave the test early and keep a pointer to a dead
  // local.
  SetCursorPosOverride(nullptr);
  EXPECT_FALSE(sup->HelpForm()->Visible());
  ASSERT_NE(form->ConnectorHighlight0->Popup(), nullptr);
  EXPECT_TRUE(form->ConnectorHighlight0->Popup()->Visible());
  EXPECT_TRUE(form->ConnectorHighlight0->Pinned());
}

// What a handler meets when a window is not there: before the setup built
// it, or after a host freed it.
TEST_F(SupporterTest, AMissingWindowOrButtonIsReportedNotUsed)
{
  struct Case {
    const char* what;
    bool setupFirst;
    // A plain function pointer is enough because the lambdas capture nothing; all they need comes
    // from the form they are given.
    void (*act)(TMainForm*);
    const char* error; // empty: the handler does nothing
  };
  const Case cases[] = {
      {"help before the setup", false, [](TMainForm* f) { f->Howtousethisprogram1Click(f->Howtousethisprogram1); },
          "There is no help window to show"},
      {"support before the setup", false, [](TMainForm* f) { f->TechnicalSupport1Click(f->TechnicalSupport1); },
          "There is no technical-support window to show"},
      {"cards before the setup", false, [](TMainForm* f) { f->DisplayClick(nullptr); }, ""},
      {"help after the host freed it", true,
          [](TMainForm* f) {
            delete f->SetSup->HelpForm();
            f->Howtousethisprogram1Click(f->Howtousethisprogram1);
          },
          "There is no help window to show"},
      {"support after the host freed it", true,
          [](TMainForm* f) {
            delete f->SetSup->TechForm();
            f->TechnicalSupport1Click(f->TechnicalSupport1);
          },
          "There is no technical-support window to show"},
      {"the supporter freed", true,
          [](TMainForm* f) {
            // The fixture's own pointer dangles from here on. The loop does not use it again until
            // Recreate has replaced it.
            delete f->SetSup;
            f->Howtousethisprogram1Click(f->Howtousethisprogram1);
          },
          "There is no help window to show"},
      {"Close without its button", true, [](TMainForm* f) { f->SetSup->CloseButtonClick(nullptr); },
          "A Close button was clicked without naming itself"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Recreate();
    if (c.setupFirst)
      sup->RunSetup();
    // Stays empty if nothing is thrown, so the same comparison covers handlers that quietly do
    // nothing. An exception that is not an EInvalidOperation is not caught here and fails the
    // test.
    std::string error;
    try {
      c.act(form);
    } catch (const EInvalidOperation& e) {
      error = e.what();
    }
    EXPECT_EQ(error, c.error);
  }
}

TEST_F(SupporterTest, AHelpWindowFreedBeforeItsTickIsNotShown)
{
  sup->RunSetup();
  delete sup->HelpForm();
  // The supporter drops its pointer as soon as the window is freed, so the tick finds null and not
  // a dead window.
  EXPECT_EQ(sup->HelpForm(), nullptr);
  Tick();
  // The tick uses up the request and stops the timer even with nothing left to show; otherwise the
  // timer would run on for no purpose.
  EXPECT_FALSE(sup->ShowHelpPending());
  EXPECT_FALSE(TimerRunning());
}

// The main form here is a plain one without a board, so Start has no popup to open after hiding
// the help.
TEST(SupporterWithoutBoard, StartOnlyHides)
{
  TForm* main = nullptr;
  Application->CreateForm(&main);
  auto* sup = new TSetupSupporter(main);
  sup->RunSetup();
  sup->HelpForm()->Show();
  sup->HelpForm()->StartButton->Click();
  EXPECT_FALSE(sup->HelpForm()->Visible());
  // Frees the supporter as well, since the form was given as its owner.
  delete main;
}

TEST_F(SupporterTest, ASetupThatFailsIsReportedAndNotRetried)
{
  MessageBoxRecorder boxes;
  ListCards(1, {"A"});
  cards.fail = true;
  Application->Idle();
  // The second idle call would run the setup again if the failed one had left the event in place;
  // the single box shows it did not.
  Application->Idle();
  ASSERT_EQ(boxes.boxes.size(), 1u);
  // The report adds the full stop; the exception's own text has none.
  EXPECT_EQ(boxes.boxes[0].text, "card query failed.");
  EXPECT_FALSE(Application->OnIdle);
  // The help window is built before the cards are asked about, so a failing card query does not
  // take it away.
  EXPECT_NE(sup->HelpForm(), nullptr) << "what was built stays";
}

TEST_F(SupporterTest, ARefusedTimerIsReportedAndTheHelpWaitsForTheMenu)
{
  MessageBoxRecorder boxes;
  // From here SetTimer fails. Without a timer the tick that shows the help never comes, so the
  // window is built but stays hidden. The fixture's destructor allows timers again.
  SetTimersRefused(true);
  Application->Idle();
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "Not enough timers available.");
  EXPECT_FALSE(TimerRunning());
  EXPECT_FALSE(sup->HelpForm()->Visible());
}

// A host's calibration controls and events, counting what happens.
struct CalibrationHost {
  std::string Read(TObject*, std::uint8_t channel, bool& itsAllBad)
  {
    // Counted before the possible throw, so a failed read counts as well.
    ++reads;
    // The flag is only ever cleared here, never set, so one good channel is enough wherever it
    // comes in the order. The default of -1 matches no channel, as an unsigned byte cannot be
    // negative. The flag is cleared even when the read then fails.
    if (channel == good)
      itsAllBad = false;
    if (failing)
      throw Exception("channel read failed");
    return "value " + IntToStr(channel);
  }
  void Begin(TObject*) { ++begins; }
  // Does nothing; it is there so that the button's click event can be compared with a real one.
  void Start(TObject*) {}
  int reads = 0;
  int begins = 0;
  int good = -1;
  bool failing = false;
  // The supporter is given the addresses of these three variables, not the controls themselves.
  // Changing a variable after it was registered therefore changes what the next pass works on.
  TMemo* list = nullptr;
  TButton* button = nullptr;
  TControl* hidden = nullptr;
};

// Builds on the main form of the base fixture and runs the setup in its own constructor. Every
// test so starts with the help still pending, and most spend one Tick on that before they
// calibrate.
class CalibrationTest : public SupporterTest {
protected:
  CalibrationTest()
  {
    sup->Channels = 4;
    host.list = new TMemo(form);
    // Five lines for four channels, so that the last one shows a pass leaves lines beyond its
    // channels alone.
    host.list->SetText("a\nb\nc\nd\ne");
    host.button = new TButton(form);
    host.button->SetCaption("Stop");
    host.hidden = new TButton(form);
    sup->AddCalibControl(&host.list, &host.button, reinterpret_cast<TControl**>(&host.hidden));
    sup->OnGetCalibString = TCalibEvent(&host, &CalibrationHost::Read);
    sup->StoreOnBeginCalib(TNotifyEvent(&host, &CalibrationHost::Begin));
    sup->OnStartButtonClick = TNotifyEvent(&host, &CalibrationHost::Start);
    sup->RunSetup();
  }

  static constexpr unsigned TotalFailureFlags = 0x50135;
  CalibrationHost host;
};

TEST_F(CalibrationTest, SwitchedOnWhileTheHelpIsPendingTheFirstTickOnlyShowsIt)
{
  // Pending help has priority: the tick that shows it runs no pass, so the begin event has not
  // fired yet. The next tick runs the first pass.
  sup->SetCalibrating(true);
  Tick();
  EXPECT_TRUE(sup->HelpForm()->Visible());
  EXPECT_EQ(host.begins, 0);
  EXPECT_TRUE(TimerRunning()) << "calibration keeps the timer";
  // One good channel keeps the total-failure question away, which would otherwise open a message
  // box.
  host.good = 2;
  Tick();
  EXPECT_EQ(host.begins, 1);
  EXPECT_EQ(host.reads, 4);
  EXPECT_EQ(host.list->Lines()->ToVector(),
      (std::vector<std::string>{
          "Channel 0\tvalue 0", "Channel 1\tvalue 1", "Channel 2\tvalue 2", "Channel 3\tvalue 3", "e"}));
  EXPECT_FALSE(host.hidden->Visible());
  EXPECT_TRUE(sup->Calibrating());
}

TEST_F(CalibrationTest, NoGoodChannelAsksRetryOrCancel)
{
  Tick();
  sup->SetCalibrating(true);
  MessageBoxRecorder boxes(IDRETRY);
  Tick();
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text,
      "Total A/D failure. The card may not be installed, or it may be installed at a different base address.");
  EXPECT_EQ(boxes.boxes[0].caption, "Total A/D failure");
  EXPECT_EQ(boxes.boxes[0].flags, TotalFailureFlags);
  EXPECT_TRUE(sup->Calibrating()) << "Retry goes on";
  EXPECT_TRUE(TimerRunning());

  // The same recorder goes on with another answer. Cancel ends calibration, stops the timer and
  // gives the button back its Start caption and click event.
  boxes.SetAnswer(IDCANCEL);
  Tick();
  EXPECT_FALSE(sup->Calibrating());
  EXPECT_FALSE(TimerRunning());
  EXPECT_EQ(host.button->Caption(), "Start");
  EXPECT_EQ(host.button->OnClick, sup->OnStartButtonClick);
  EXPECT_FALSE(host.hidden->Visible()) << "hidden controls stay hidden";
}

// With no channel to read, nothing can clear the all-bad flag, so each pass asks again as long as
// the answer is Retry.
TEST_F(CalibrationTest, NoChannelsMeansTotalFailureAtEveryPass)
{
  Tick();
  sup->Channels = 0;
  sup->SetCalibrating(true);
  MessageBoxRecorder boxes(IDRETRY);
  Tick();
  Tick();
  EXPECT_EQ(boxes.boxes.size(), 2u);
  EXPECT_EQ(host.reads, 0);
}

TEST_F(CalibrationTest, WithoutTheChannelEventAPassWarnsAndResets)
{
  Tick();
  sup->OnGetCalibString = nullptr;
  sup->SetCalibrating(true);
  MessageBoxRecorder boxes;
  Tick();
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "Error: calibration begun, but OnGetCalibString isn't assigned.");
  EXPECT_EQ(boxes.boxes[0].caption, "OnGetCalibString Not Assigned");
  EXPECT_EQ(boxes.boxes[0].flags, 0x50030u);
  // The begin event comes before the check for the channel event, so a host must expect a begin
  // that no read follows.
  EXPECT_EQ(host.begins, 1) << "the pass began all the same";
  EXPECT_FALSE(sup->Calibrating());
  EXPECT_EQ(host.button->Caption(), "Start");
}

TEST_F(CalibrationTest, WithoutChangeButtonsOnlyCalibrationEnds)
{
  Tick();
  sup->ChangeButtons = false;
  sup->SetCalibrating(true);
  MessageBoxRecorder boxes(IDCANCEL);
  Tick();
  EXPECT_EQ(host.button->Caption(), "Stop");
  EXPECT_FALSE(sup->Calibrating());
}

// Storing the event also restarts the timer, but only if it was running. Storing it must not bring
// a stopped timer to life, and storing null must not stop a running one.
TEST_F(CalibrationTest, BeginEventRestartsARunningTimerOnly)
{
  Tick();
  sup->StoreOnBeginCalib(TNotifyEvent(&host, &CalibrationHost::Begin));
  EXPECT_FALSE(TimerRunning()) << "a stopped timer stays stopped";
  sup->SetCalibrating(true);
  sup->StoreOnBeginCalib(nullptr);
  EXPECT_TRUE(TimerRunning());
}

TEST_F(CalibrationTest, AShortChannelListIsReportedOnceAndCalibrationGoesOn)
{
  Tick();
  // Eight channels on a list of five lines: 0 to 4 can be written, and 5 is the first index out of
  // bounds, as the message says.
  sup->Channels = 8;
  host.good = 0;
  sup->SetCalibrating(true);
  int boxes = 0;
  SetMessageBoxHook([&](const std::string& text, const std::string&, unsigned) {
    ++boxes;
    EXPECT_EQ(text, "List index out of bounds (5)");
    // A real message box handles messages while it is open, so the timer can fire under it. This
    // tick stands for that, and the pass must not run into a second report.
    Tick();
    return IDOK;
  });
  Tick();
  // The hook refers to local variables of this test and must be gone before they are.
  SetMessageBoxHook({});
  EXPECT_EQ(boxes, 1) << "a tick during the report adds no second one";
  EXPECT_TRUE(sup->Calibrating());
  EXPECT_TRUE(TimerRunning());
}

TEST_F(CalibrationTest, AnEntryWhoseVariableHoldsNilIsReportedAndThePassChangesNothing)
{
  Tick();
  sup->SetCalibrating(true);
  // Keeps hold of the memo, which still exists on the form after the host's variable is set to
  // null.
  TMemo* list = host.list;
  host.list = nullptr;
  MessageBoxRecorder boxes;
  Tick();
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "The calibration control's channel list is not assigned.");
  // The variables are checked before the first read, so a pass that cannot finish does not leave
  // half of its changes behind.
  EXPECT_EQ(host.reads, 0);
  EXPECT_TRUE(host.hidden->Visible());
  EXPECT_EQ(list->Lines()->Get(0), "a");
}

TEST_F(CalibrationTest, AReportThatFailsLetsTheNextPassRun)
{
  struct FailingReport {
    void Report(TObject*, const std::exception&) { throw Exception("report failed"); }
  } reporter;
  Tick();
  host.good = 0;
  host.failing = true;
  sup->SetCalibrating(true);
  // The exception handler itself throws, so the error leaves through Tick. Whatever holds back a
  // second report while one is open must be released on this way out too, or later passes would
  // stay blocked.
  Application->OnException = TExceptionEvent(&reporter, &FailingReport::Report);
  EXPECT_THROW(Tick(), Exception);
  Application->OnException = nullptr;

  host.failing = false;
  // The failed pass has already counted a read, so the next one is measured from here.
  const int reads = host.reads;
  Tick();
  EXPECT_EQ(host.reads, reads + 4) << "the next pass runs";
  EXPECT_EQ(host.list->Lines()->Get(0), "Channel 0\tvalue 0");
  EXPECT_TRUE(sup->Calibrating());
}

// Nothing was set up here, so no help is pending and the very first tick runs a pass. The 8 reads
// come from the channel count a new supporter starts with.
TEST(SupporterWithoutControls, PassesCallTheEventsAndWriteNothing)
{
  TForm* main = nullptr;
  Application->CreateForm(&main);
  auto* sup = new TSetupSupporter(main);
  CalibrationHost host;
  host.good = 1;
  sup->OnGetCalibString = TCalibEvent(&host, &CalibrationHost::Read);
  sup->SetCalibrating(true);
  TMessage tick{WM_TIMER, 1, 0, 0};
  sup->TimerWndProc(tick);
  EXPECT_EQ(host.reads, 8);
  EXPECT_TRUE(sup->Calibrating());
  delete main;
}

} // namespace
