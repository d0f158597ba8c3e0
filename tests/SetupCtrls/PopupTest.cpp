/*
 * Checks the popups that board highlights open: the states a group passes through, the layout and
 * place of the popup, its activation, and the radio panels it takes in. Most tests show the main
 * form, paint the board once, then send mouse or window messages straight to a highlight or popup
 * and read the result. The cursor position is set through an override before such a message, since
 * the same leave message ends differently inside and outside the popup. Highlights of one group
 * share a single popup, held by one of them.
 */
#include "SetupCtrls/SetupCtrls.h"

#include "app/template.h"
#include "vcl/StdCtrls.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace {

// The main form shown on the 1280 × 800 test screen, its board painted
// once, with the cursor under the test's control.
class PopupTest : public ::testing::Test {
protected:
  PopupTest() : form(std::make_unique<TMainForm>(nullptr)), board(form->BoardImage1)
  {
    form->Show();
    board->PaintWindow();
    MoveCursor(Point(5, 5));
  }
  ~PopupTest() override { SetCursorPosOverride(nullptr); }

  // The override is given an address, so the point is first copied into a member that outlives
  // this call.
  void MoveCursor(TPoint point)
  {
    cursor = point;
    SetCursorPosOverride(&cursor);
  }
  void MoveIntoPopup(const TPopupForm* popup) { MoveCursor(Point(popup->Left() + 10, popup->Top() + 10)); }

  TBoardHighlight* HolderOf(std::initializer_list<TBoardHighlight*> members)
  {
    for (TBoardHighlight* member : members)
      if (member->Popup() != nullptr)
        return member;
    return nullptr;
  }

  std::unique_ptr<TMainForm> form;
  TBoardImage* board;
  TPoint cursor;
};

// What one group looks like after a step. The first four values come from the highlights and their
// popup, the last from the menu item they share.
struct GroupState {
  bool lit;
  bool visible;
  bool pinned;
  bool closeOnLeave;
  bool ticked;
  bool operator==(const GroupState&) const = default;
};

// Lets a failed comparison print the values by name. It stands in the same namespace as the type
// so that the test library finds it.
std::ostream& operator<<(std::ostream& out, const GroupState& s)
{
  return out << "{lit " << s.lit << ", visible " << s.visible << ", pinned " << s.pinned << ", closeOnLeave "
             << s.closeOnLeave << ", ticked " << s.ticked << "}";
}

// Name() uses these values as indexes into its texts, so both lists must keep the same order.
enum Action { Enter, LeaveOutside, LeaveIntoPopup, ClickMember, LeavePopupOutside, LeavePopupInside, CloseBox, Done };

struct Step {
  Action action;
  // 0 picks the first member and any other value the last. In a group of one both are the same
  // highlight.
  int member;
  GroupState after;
};

const char* Name(Action action)
{
  static const char* names[] = {"enter", "leave outside", "leave into popup", "click", "leave popup outside",
      "leave popup inside", "close box", "Done"};
  return names[action];
}

// Every step acts on member 0 or the last member of the group.
const Step Steps[] = {
    {Enter, 0, {true, true, false, false, false}},
    {LeaveOutside, 0, {false, false, false, false, false}},
    {Enter, 1, {true, true, false, false, false}},
    {LeaveIntoPopup, 1, {true, true, true, true, true}},
    {LeavePopupInside, 0, {true, true, true, true, true}},
    {LeavePopupOutside, 0, {false, false, true, false, false}},
    {Enter, 0, {true, true, false, false, false}},
    {ClickMember, 1, {true, true, true, false, true}},
    {Enter, 0, {true, true, true, false, true}},
    {LeaveOutside, 1, {true, true, true, false, true}},
    {LeavePopupOutside, 0, {true, true, true, false, true}},
    {CloseBox, 0, {false, false, true, false, false}},
    {Enter, 1, {true, true, false, false, false}},
    {Done, 0, {false, false, false, false, false}},
};

// The parameter picks the group: true for the two connector highlights, false for the single
// filter highlight. Both must follow the same table.
class PopupStates : public PopupTest, public ::testing::WithParamInterface<bool> {
protected:
  std::vector<TBoardHighlight*> Group()
  {
    if (GetParam())
      return {form->ConnectorHighlight0, form->ConnectorHighlight1};
    return {form->FilterHighlight};
  }

  // With no popup yet, the three popup values read as false, so a state can be taken at any point.
  GroupState State(const std::vector<TBoardHighlight*>& group)
  {
    TBoardHighlight* holder = nullptr;
    for (TBoardHighlight* member : group)
      if (member->Popup() != nullptr)
        holder = member;
    for (TBoardHighlight* member : group)
      EXPECT_EQ(member->IsShowing(), group.front()->IsShowing()) << "members light together";
    // Item 1 of the bar is Options, between File and Help; below it Connectors is item 0 and
    // Factory Use item 1.
    const TMenuItem* item = form->MainMenu1->Items()->Items(1)->Items(GetParam() ? 0 : 1);
    return {group.front()->IsShowing(), holder != nullptr && holder->Popup()->Visible(),
        holder != nullptr && holder->Pinned(), holder != nullptr && holder->Popup()->CloseOnLeave(), item->Checked()};
  }

  void Act(const Step& step, const std::vector<TBoardHighlight*>& group)
  {
    TBoardHighlight* member = step.member == 0 ? group.front() : group.back();
    // Looked up anew at each step because either member may hold the popup. It stays null until a
    // member has been entered, so the table must start with Enter before any step that uses the
    // popup.
    TPopupForm* popup = nullptr;
    for (TBoardHighlight* h : group)
      if (h->Popup() != nullptr)
        popup = h->Popup();
    switch (step.action) {
    case Enter:
      MoveCursor(Point(1, 1));
      member->Perform(CM_MOUSEENTER, 0, 0);
      break;
    case LeaveOutside:
      MoveCursor(Point(1, 1));
      member->Perform(CM_MOUSELEAVE, 0, 0);
      break;
    case LeaveIntoPopup:
      // The message is the same as for leaving outside; only the cursor differs. Here the popup
      // stays, pinned and ticked, but set to close once the cursor leaves it.
      MoveIntoPopup(popup);
      member->Perform(CM_MOUSELEAVE, 0, 0);
      break;
    case ClickMember: member->Click(); break;
    case LeavePopupOutside:
      MoveCursor(Point(1, 1));
      popup->Perform(CM_MOUSELEAVE, 0, 0);
      break;
    case LeavePopupInside:
      MoveIntoPopup(popup);
      popup->Perform(CM_MOUSELEAVE, 0, 0);
      break;
    case CloseBox: popup->Close(); break;
    case Done: static_cast<TButton*>(popup->FindComponent("DoneButton"))->Click(); break;
    }
  }
};

// The rows form one sequence, each starting from the state the last one left, so a row cannot be
// moved or dropped alone. Pinning by moving into the popup ends when the cursor leaves it, while
// pinning by a click survives that. Closing either way leaves the pinned flag set until the next
// Enter, whereas Done clears it at once.
TEST_P(PopupStates, FollowTheStateTable)
{
  const std::vector<TBoardHighlight*> group = Group();
  for (const Step& step : Steps) {
    Act(step, group);
    EXPECT_EQ(State(group), step.after) << "after " << Name(step.action) << " on member " << step.member;
  }
  int holders = 0;
  for (TBoardHighlight* member : group)
    holders += member->Popup() != nullptr ? 1 : 0;
  // Both connector members were entered along the way, yet no second popup may appear.
  EXPECT_EQ(holders, 1) << "one popup for the group";
}

INSTANTIATE_TEST_SUITE_P(Groups, PopupStates, ::testing::Values(false, true),
    [](const auto& testCase) { return testCase.param ? "Connectors" : "FactoryUse"; });

TEST_F(PopupTest, ConnectorsPopupLayout)
{
  form->ConnectorHighlight1->Perform(CM_MOUSEENTER, 0, 0);
  TPopupForm* popup = form->ConnectorHighlight1->Popup();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(form->ConnectorHighlight0->Popup(), nullptr) << "held by the member entered first";
  EXPECT_EQ(popup->Caption(), "Connectors");
  EXPECT_EQ(popup->Tag(), htOptions);
  EXPECT_EQ(popup->BorderStyle(), bsSizeToolWin);
  EXPECT_EQ(popup->FormStyle(), fsStayOnTop);
  EXPECT_EQ(popup->ClientWidth(), 194);
  // The height is 9 for the panel, 58 for the memo and 51 for the rest: 1 above the memo, 6 below
  // it, 25 for the buttons and 19 for the status bar.
  EXPECT_EQ(popup->ClientHeight(), 118);
  EXPECT_EQ(popup->Constraints()->MinWidth(), popup->Width());
  EXPECT_EQ(popup->Left(), board->Left() + 354);
  EXPECT_EQ(popup->Top(), board->Top() + 342);
  const auto bounds = [&](const char* name) {
    return static_cast<TControl*>(popup->FindComponent(name))->BoundsRect();
  };
  EXPECT_EQ(bounds("StatusMemo"), Bounds(6, 10, 182, 58));
  EXPECT_EQ(bounds("PreviousButton"), Bounds(6, 74, 58, 25));
  EXPECT_EQ(bounds("NextButton"), Bounds(68, 74, 58, 25));
  // Three buttons of 58 with gaps of 4 and margins of 6 fill the width: 6 + 58 + 4 + 58 + 4 + 58 +
  // 6 = 194.
  EXPECT_EQ(bounds("DoneButton"), Bounds(130, 74, 58, 25));
  EXPECT_EQ(bounds("PopupStatus"), Bounds(0, 99, 194, 19));
  EXPECT_EQ(popup->PopupStatus, popup->FindComponent("PopupStatus"));
  EXPECT_EQ(form->ConnectorPanel->Parent(), popup);
  EXPECT_EQ(form->ConnectorPanel->BoundsRect(), Bounds(0, 0, 194, 9));
  EXPECT_TRUE(form->ConnectorPanel->Visible());
  // The panel moves into the popup as a child only; the main form still owns it.
  EXPECT_EQ(form->ConnectorPanel->Owner(), form.get());
  auto* memo = static_cast<TMemo*>(popup->FindComponent("StatusMemo"));
  EXPECT_EQ(memo->Lines()->ToVector(),
      std::vector<std::string>{"The connectors consist of a female DB25, a screw terminal, and two post pairs."});
  EXPECT_TRUE(memo->ReadOnly());
  EXPECT_EQ(popup->ActiveControl(), form->ConnectorPanel);

  // The memo takes the growth, 182 + 100 by 58 + 50, while the Done button keeps its size and
  // moves by the same amounts, from 130, 74 to 230, 124.
  popup->SetBounds(popup->Left(), popup->Top(), popup->Width() + 100, popup->Height() + 50);
  EXPECT_EQ(bounds("StatusMemo"), Bounds(6, 10, 282, 108)) << "the memo grows with the popup";
  EXPECT_EQ(bounds("DoneButton"), Bounds(230, 124, 58, 25));
}

// MemoHeight is a plain field a host may set to anything.
TEST_F(PopupTest, AMemoHeightBeyondTheLargestControlIsHeldToIt)
{
  // Adding the panel and the other 51 pixels to this value would overflow an int, so the height
  // has to be limited before the sum.
  form->ConnectorPanel->MemoHeight = std::numeric_limits<int>::max();
  form->ConnectorHighlight0->Perform(CM_MOUSEENTER, 0, 0);
  TPopupForm* popup = form->ConnectorHighlight0->Popup();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->ClientHeight(), 9 + MaxControlExtent + 51);
  EXPECT_EQ(static_cast<TControl*>(popup->FindComponent("StatusMemo"))->Height(), MaxControlExtent);
}

TEST_F(PopupTest, WithoutAPanelThePopupOpensBelowTheBoard)
{
  auto* extra = new TBoardHighlight(form.get());
  extra->SetParent(board);
  extra->ApplyTitle("&Extra");
  extra->Perform(CM_MOUSEENTER, 0, 0);
  TPopupForm* popup = extra->Popup();
  ASSERT_NE(popup, nullptr);
  // Here 194 is the full width with the frame, while the popup with a panel has 194 as its client
  // width.
  EXPECT_EQ(popup->Width(), 194);
  EXPECT_EQ(popup->Height(), 141);
  EXPECT_EQ(popup->Left(), board->Left());
  EXPECT_EQ(popup->Top(), board->Top() + board->Height() + 38);
  EXPECT_EQ(popup->ActiveControl(), popup->FindComponent("DoneButton"));
  EXPECT_TRUE(static_cast<TMemo*>(popup->FindComponent("StatusMemo"))->Lines()->ToVector().empty());
}

TEST_F(PopupTest, PopupsAreClampedToTheScreen)
{
  struct Case {
    int boardLeft, boardTop;
    int popupLeft, popupTop;
  };
  const int right = Screen->Width() - 202;
  const int bottom = Screen->Height() - 141;
  // The popup wants to stand 354 right of and 342 below the board's corner. From -400 that gives
  // -46 and -58, held to 0. From 900 and 500 it gives 1254 and 842, held to 1078 and 659 on a 1280
  // × 800 screen. From 100 it gives 454 and 442, which fit.
  const Case cases[] = {{-400, -400, 0, 0}, {900, 500, right, bottom}, {100, 100, 454, 442}};
  for (const Case& c : cases) {
    // A new form for each case, released before the next case asks for a popup with the same
    // caption.
    auto fresh = std::make_unique<TMainForm>(nullptr);
    fresh->BoardImage1->CenterOnForm = false;
    fresh->BoardImage1->PaintWindow();
    fresh->BoardImage1->SetBounds(c.boardLeft, c.boardTop, 600, 414);
    fresh->ConnectorHighlight0->Perform(CM_MOUSEENTER, 0, 0);
    TPopupForm* popup = fresh->ConnectorHighlight0->Popup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(Point(popup->Left(), popup->Top()), Point(c.popupLeft, c.popupTop)) << c.boardLeft << ", " << c.boardTop;
  }
}

TEST_F(PopupTest, ActivationLightsTheWholeGroupHotAndRaisesIt)
{
  form->ConnectorHighlight0->Perform(CM_MOUSEENTER, 0, 0);
  TPopupForm* popup = form->ConnectorHighlight0->Popup();
  popup->Perform(WM_ACTIVATE, WA_CLICKACTIVE, 0);
  EXPECT_TRUE(form->ConnectorHighlight0->PopupActive());
  EXPECT_TRUE(form->ConnectorHighlight1->PopupActive());
  EXPECT_FALSE(form->FilterHighlight->PopupActive());
  // Index 0 is the rearmost control, so the filter highlight being there means both connectors lie
  // above it.
  EXPECT_EQ(board->Controls(0), form->FilterHighlight) << "the members are raised above the others";

  board->PaintWindow();
  const TBoardHighlight& h = *form->ConnectorHighlight1;
  // Compares one pixel of four bytes: column 35, row 72 of the highlight's hot bitmap against the
  // same spot on the board, shifted by the highlight's position. It uses the member that does not
  // hold the popup, so the hot look must reach the whole group.
  EXPECT_EQ(std::memcmp(board->BackBuffer()->ScanLine(h.Top() + 72) + 4 * (h.Left() + 35),
                h.HotBitmap().ScanLine(72) + 4 * 35, 4),
      0)
      << "shows the hot look";

  popup->Perform(WM_ACTIVATE, WA_INACTIVE, 0);
  EXPECT_FALSE(form->ConnectorHighlight1->PopupActive());
}

TEST_F(PopupTest, RunTimePanelAssignmentRefusesAPanelOfAnotherGroup)
{
  form->FilterHighlight->ChangeRadioPanel(form->ConnectorPanel);
  EXPECT_EQ(form->FilterHighlight->RadioPanel(), form->FactoryPanel);

  auto* linked = new TBoardHighlight(form.get());
  linked->SetParent(board);
  linked->ApplyHighlightType(htOptions);
  linked->ApplyTitle("&Connectors");
  // Type and title are set first because together they make this highlight part of the connectors'
  // group, which may share its panel.
  linked->ChangeRadioPanel(form->ConnectorPanel);
  EXPECT_EQ(linked->RadioPanel(), form->ConnectorPanel);

  auto* orphan = new TBoardHighlight(form.get());
  orphan->ChangeRadioPanel(form->FactoryPanel);
  EXPECT_EQ(orphan->RadioPanel(), form->FactoryPanel) << "without a parent nothing conflicts";
}

TEST_F(PopupTest, NoPopupWhenAnotherFormHasItsCaptionAndTag)
{
  auto* clash = new TBoardHighlight(form.get());
  clash->SetParent(board);
  clash->ApplyHighlightType(htOptions);
  // Without the ampersand this reads Setup. A popup is identified by caption and tag, the tag
  // being the highlight type, so none is made when another form already has both; the highlight
  // still lights.
  clash->ApplyTitle("Set&up");
  clash->Perform(CM_MOUSEENTER, 0, 0);
  EXPECT_EQ(clash->Popup(), nullptr);
  EXPECT_TRUE(clash->IsShowing());
}

TEST_F(PopupTest, WithoutCreatePopupAGroupLightsAndStaysLit)
{
  form->FilterHighlight->CreatePopup = false;
  form->FilterHighlight->Perform(CM_MOUSEENTER, 0, 0);
  // With no popup to close, leaving does not put the light out, unlike the LeaveOutside rows of
  // the state table.
  form->FilterHighlight->Perform(CM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(form->FilterHighlight->Popup(), nullptr);
  EXPECT_TRUE(form->FilterHighlight->IsShowing());
}

TEST_F(PopupTest, ShowFirstOpensAndPinsTheFirstHighlightsPopup)
{
  // No mouse is involved: the message alone opens the popup, already pinned, and lights the other
  // member as well.
  board->Perform(WM_SHOWFIRST, 0, 0);
  TPopupForm* popup = form->ConnectorHighlight0->Popup();
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(popup->Visible());
  EXPECT_TRUE(form->ConnectorHighlight0->Pinned());
  EXPECT_TRUE(form->ConnectorHighlight1->IsShowing());
}

TEST_F(PopupTest, PanelEventsBecomeThePopupsAndFinalAnchorsApplyOnceInside)
{
  struct Listener {
    void Activated(TObject* sender) { senders.push_back(sender); }
    std::vector<TObject*> senders;
  } listener;
  // Set before the highlight is entered, because the popup takes over the panel's handler when it
  // is made.
  form->FactoryPanel->OnActivate = TNotifyEvent(&listener, &Listener::Activated);
  // Outside the popup the value is only kept. Applied now, the right anchor would already act in
  // the panel's first parent.
  form->FactoryPanel->SetFinalAnchors({akLeft, akTop, akRight});
  EXPECT_EQ(form->FactoryPanel->Anchors(), (TAnchors{akLeft, akTop})) << "not yet in its popup";
  form->FilterHighlight->Perform(CM_MOUSEENTER, 0, 0);
  TPopupForm* popup = form->FilterHighlight->Popup();
  EXPECT_EQ(popup->OnActivate, form->FactoryPanel->OnActivate);
  EXPECT_EQ(form->FactoryPanel->Anchors(), (TAnchors{akLeft, akTop, akRight}));
  form->FactoryPanel->SetFinalAnchors({akLeft, akTop});
  EXPECT_EQ(form->FactoryPanel->Anchors(), (TAnchors{akLeft, akTop})) << "inside, it applies at once";
}

TEST(RadioPanel, CreatedInCode)
{
  TRadioPanel panel(nullptr);
  panel.SetName("Panel1");
  EXPECT_EQ(panel.Width(), 194);
  EXPECT_EQ(panel.Height(), 100);
  EXPECT_FALSE(panel.Visible());
  EXPECT_EQ(panel.BevelOuter(), bvNone);
  EXPECT_EQ(panel.Anchors(), (TAnchors{akLeft, akTop}));
  EXPECT_EQ(panel.FinalAnchors(), (TAnchors{akLeft, akTop}));
  EXPECT_EQ(panel.MemoHeight, 58);
  EXPECT_EQ(panel.Lines()->Count(), 0);
  EXPECT_FALSE(panel.RadioEnabled);
  EXPECT_EQ(panel.Caption(), "") << "naming does not caption the panel";

  TStringList source{"one"};
  panel.SetLines(&source);
  // The panel keeps its own copy of the lines, so a later change to the source must not show.
  source.Put(0, "changed");
  EXPECT_EQ(panel.Lines()->Get(0), "one");
}

TEST(RadioPanel, DesignTimeFirstPaintHidesItOnce)
{
  TForm form(nullptr);
  auto* panel = new TRadioPanel(&form);
  panel->SetParent(&form);
  panel->SetVisible(true);
  panel->SetDesigning(true);
  panel->PaintWindow();
  EXPECT_FALSE(panel->Visible());
  // Only the first paint hides the panel, so one made visible again stays so through later paints.
  panel->SetVisible(true);
  panel->PaintWindow();
  EXPECT_TRUE(panel->Visible());
}

} // namespace
