/*
 * Frees single parts of the shown main form, such as a highlight, the menu, a popup or its status
 * bar, and checks that the rest carry on without them. Each row of a table gives four steps, run
 * as prepare, free, use and expect on a newly built MainBoard. That object is the only thing the
 * steps share, so whatever one step does reaches the next through it.
 */
#include "SetupCtrls/SetupCtrls.h"

#include "app/template.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// A host form may free the components while the program runs. Each case
// frees one, then takes the road that used it; AddressSanitizer sees any
// use of the freed memory.

namespace {

// The main form shown with its board painted (items registered), the
// cursor away from every window.
struct MainBoard {
  MainBoard()
      : form(std::make_unique<TMainForm>(nullptr)),
        board(form->BoardImage1),
        connector0(form->ConnectorHighlight0),
        connector1(form->ConnectorHighlight1),
        filter(form->FilterHighlight)
  {
    form->Show();
    board->PaintWindow();
    SetCursorPosOverride(&away);
  }
  // The override holds the address of the member away, so it must be taken back before this object
  // goes.
  ~MainBoard() { SetCursorPosOverride(nullptr); }
  MainBoard(const MainBoard&) = delete;
  MainBoard& operator=(const MainBoard&) = delete;

  // Looks through the Options menu for an exact caption, ampersand included, and gives null if
  // there is none. It follows form->Menu() without a check, so the row that frees the main menu
  // does not call it.
  TMenuItem* Item(const std::string& caption) const
  {
    const TMenuItem* bar = form->Menu()->Items();
    for (int i = 0; i < bar->Count(); ++i)
      if (bar->Items(i)->Caption() == "&Options")
        for (int j = 0; j < bar->Items(i)->Count(); ++j)
          if (bar->Items(i)->Items(j)->Caption() == caption)
            return bar->Items(i)->Items(j);
    return nullptr;
  }
  static bool Open(const TBoardHighlight* holder)
  {
    // All three are needed, as a popup can exist but be hidden, which is how the Done button
    // leaves it.
    return holder->Popup() != nullptr && holder->Popup()->Visible() && holder->Pinned();
  }
  static TNotifyEvent HandlerOf(TBoardHighlight* highlight)
  {
    // An event is an object together with a method, so comparing an item's OnClick with this tells
    // which highlight the item now calls.
    return TNotifyEvent(highlight, &TBoardHighlight::MenuItemClick);
  }

  // Comes first because the pointers below are initialised from it.
  std::unique_ptr<TMainForm> form;
  TBoardImage* board;
  // Kept apart from the form's fields, which follow their components.
  TBoardHighlight* connector0;
  TBoardHighlight* connector1;
  TBoardHighlight* filter;
  TPoint away{1, 1};
};

using Step = void (*)(MainBoard&);

// The steps are plain function pointers, so the lambdas in the table cannot capture and get what
// they need from the MainBoard. The name becomes the test's name and so must be unique.
struct FreeingCase {
  const char* name;
  Step prepare;
  Step free;
  Step use;
  Step expect;
};

// GoogleTest finds this by its name and prints the case with it when a test fails.
void PrintTo(const FreeingCase& c, std::ostream* out)
{
  *out << c.name;
}

void Nothing(MainBoard&)
{}
void PinConnectors(MainBoard& b)
{
  b.connector0->Click();
}
void PinFilter(MainBoard& b)
{
  b.filter->Click();
}
void FreeConnector0(MainBoard& b)
{
  // Leaves b.connector0 pointing at freed memory. Rows that use this step go on through the board,
  // the menu, the filter or connector1.
  delete b.connector0;
}

const FreeingCase FreeingCases[] = {
    {"FirstThenStart", Nothing, FreeConnector0, [](MainBoard& b) { b.board->Perform(WM_SHOWFIRST, 0, 0); },
        [](MainBoard& b) {
          // The message asks for the first highlight. With that one gone nothing opens, and
          // connector1 does not take its place.
          EXPECT_EQ(b.board->First(), nullptr);
          EXPECT_FALSE(b.connector1->IsShowing());
        }},
    {"MenuThenTickAndNavigation", Nothing, [](MainBoard& b) { delete b.form->MainMenu1; },
        [](MainBoard& b) {
          b.filter->Click();
          b.filter->NextButtonClick(nullptr);
        },
        [](MainBoard& b) {
          EXPECT_EQ(b.board->Menu(), nullptr);
          EXPECT_EQ(b.filter->BoardMenu(), nullptr);
          EXPECT_TRUE(MainBoard::Open(b.filter)) << "without a menu Next does nothing";
        }},
    {"ShownPopupThenEntry", PinConnectors, [](MainBoard& b) { delete b.connector0->Popup(); },
        [](MainBoard& b) { b.connector1->Perform(CM_MOUSEENTER, 0, 0); },
        [](MainBoard& b) {
          EXPECT_EQ(b.connector0->Popup(), nullptr);
          EXPECT_EQ(b.form->ConnectorPanel, nullptr) << "the panel went with the popup it stood on";
          EXPECT_EQ(b.connector0->RadioPanel(), nullptr);
          ASSERT_NE(b.connector1->Popup(), nullptr) << "the group was left closed, so an entry builds anew";
          EXPECT_TRUE(b.connector1->Popup()->Visible());
          EXPECT_FALSE(b.Item("&Connectors")->Checked());
        }},
    {"StatusBarThenResizeAndDone", PinFilter, [](MainBoard& b) { delete b.filter->Popup()->PopupStatus; },
        [](MainBoard& b) {
          TPopupForm* popup = b.filter->Popup();
          // The popup has to change size for its layout to run without the status bar; Done then
          // closes it.
          popup->SetBounds(popup->Left(), popup->Top(), popup->Width() + 40, popup->Height() + 30);
          b.filter->DoneButtonClick(nullptr);
        },
        [](MainBoard& b) {
          EXPECT_EQ(b.filter->Popup()->PopupStatus, nullptr);
          EXPECT_FALSE(b.filter->Popup()->Visible());
        }},
    {"ShownHolderThenPaintAndLeave", PinConnectors, FreeConnector0,
        [](MainBoard& b) {
          // The repaint and the mouse leave run on what is left of the group after the highlight
          // that held the open popup was freed.
          b.board->PaintWindow();
          b.connector1->Perform(CM_MOUSELEAVE, 0, 0);
        },
        [](MainBoard& b) {
          EXPECT_FALSE(b.Item("&Connectors")->Checked()) << "its popup closed first";
          EXPECT_FALSE(b.connector1->IsShowing());
          EXPECT_FALSE(b.connector1->PopupActive());
          EXPECT_EQ(b.Item("&Connectors")->OnClick, MainBoard::HandlerOf(b.connector1)) << "the item is handed on";
        }},
    {"ShownHolderThenMenuItem", PinConnectors, FreeConnector0, [](MainBoard& b) { b.Item("&Connectors")->Click(); },
        [](MainBoard& b) {
          EXPECT_TRUE(MainBoard::Open(b.connector1));
          EXPECT_TRUE(b.Item("&Connectors")->Checked());
        }},
    {"HolderThenPrevious", Nothing, FreeConnector0,
        [](MainBoard& b) {
          // Filter is opened after connector0 is gone, so Previous has to find connector1.
          PinFilter(b);
          b.filter->PreviousButtonClick(nullptr);
        },
        [](MainBoard& b) {
          EXPECT_TRUE(MainBoard::Open(b.connector1));
          EXPECT_FALSE(b.filter->Popup()->Visible());
        }},
    {"LoneRegistrantThenNext", Nothing, [](MainBoard& b) { delete b.filter; },
        [](MainBoard& b) {
          // The item has lost its handler, and clicking it must do no harm. The connectors are
          // then opened, and Next finds no other stop.
          b.Item("&Factory Use")->Click();
          PinConnectors(b);
          b.connector0->NextButtonClick(nullptr);
        },
        [](MainBoard& b) {
          EXPECT_FALSE(b.Item("&Factory Use")->OnClick) << "no member is left to take it";
          EXPECT_TRUE(MainBoard::Open(b.connector0)) << "Next steps over it, back to its own";
        }},
    {"LinkedMemberThenDone", PinConnectors, [](MainBoard& b) { delete b.connector1; },
        [](MainBoard& b) { b.connector0->DoneButtonClick(nullptr); },
        [](MainBoard& b) {
          EXPECT_FALSE(b.connector0->Popup()->Visible());
          EXPECT_FALSE(b.connector0->IsShowing());
          EXPECT_FALSE(b.Item("&Connectors")->Checked());
        }},
};

class Freeing : public ::testing::TestWithParam<FreeingCase> {};

TEST_P(Freeing, WhatIsFreedIsForgottenAndTheRoadThatUsedItStillWorks)
{
  // Built anew for each case, as a freed component cannot be brought back.
  MainBoard b;
  GetParam().prepare(b);
  GetParam().free(b);
  GetParam().use(b);
  GetParam().expect(b);
}

INSTANTIATE_TEST_SUITE_P(Cases, Freeing, ::testing::ValuesIn(FreeingCases),
    [](const ::testing::TestParamInfo<FreeingCase>& param) { return param.param.name; });

} // namespace
