/*
 * Checks the menu a board builds from its highlights: which groups and items appear, how they are
 * named, and how clicking them or stepping with Next and Previous opens, pins, ticks and closes
 * popups. A test adds highlights to a form with a board and a menu, paints the board, and only
 * then reads the menu, so the highlights must be in place before the paint. The cursor override is
 * shared state that the fixture sets and later clears.
 */
#include "SetupCtrls/SetupCtrls.h"

#include "app/template.h"
#include "support/MenuCaptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// A form with a board image, a menu of "&File" (and what the test adds)
// and highlights added by the test, painted when the test says.
struct MenuBoard {
  // The form is declared first among the members, so it exists before the board and menu that take
  // it as owner. It frees them, so the raw pointers need no delete.
  MenuBoard()
      : form(std::make_unique<TForm>(nullptr)),
        board(new TBoardImage(form.get())),
        menu(new TMainMenu(form.get()))
  {
    board->SetParent(form.get());
    board->SetMenu(menu);
    AddTopLevel("&File");
    SetCursorPosOverride(&away);
  }
  // The override was given the address of a member, so it must go before that member does. A
  // second MenuBoard in the same test replaces the override and clears it when destroyed.
  ~MenuBoard() { SetCursorPosOverride(nullptr); }

  void AddTopLevel(const char* caption)
  {
    auto* item = new TMenuItem(form.get());
    item->SetCaption(caption);
    menu->Items()->Add(item);
  }
  TBoardHighlight* AddHighlight(const std::string& title, THighlightType type)
  {
    auto* highlight = new TBoardHighlight(form.get());
    highlight->SetParent(board);
    highlight->ApplyTitle(title);
    highlight->ApplyHighlightType(type);
    return highlight;
  }
  // Searches the top level only, with the ampersand as part of the caption, and gives null when no
  // group matches.
  TMenuItem* Group(const char* caption)
  {
    for (int i = 0; i < menu->Items()->Count(); ++i)
      if (menu->Items()->Items(i)->Caption() == caption)
        return menu->Items()->Items(i);
    return nullptr;
  }

  std::unique_ptr<TForm> form;
  TBoardImage* board;
  TMainMenu* menu;
  TPoint away{1, 1};
};

class MenuTest : public ::testing::Test, protected MenuBoard {};

TEST(MainFormMenu, TheHighlightsListThemselvesUnderOptions)
{
  TMainForm form(nullptr);
  form.BoardImage1->PaintWindow();
  const TMenuItem* bar = form.MainMenu1->Items();
  EXPECT_EQ(Captions(bar), (std::vector<std::string>{"&File", "&Options", "&Help"}));
  const TMenuItem* options = bar->Items(1);
  EXPECT_EQ(options->Name(), "Options1");
  EXPECT_EQ(options->Owner(), &form);
  EXPECT_EQ(Captions(options), (std::vector<std::string>{"&Connectors", "&Factory Use"}));
  EXPECT_EQ(options->Items(0)->Name(), "Connectors1");
  EXPECT_EQ(options->Items(1)->Name(), "FactoryUse1");
  EXPECT_EQ(options->Items(0)->OnClick, TNotifyEvent(form.ConnectorHighlight0, &TBoardHighlight::MenuItemClick));
  EXPECT_EQ(Captions(form.File1), std::vector<std::string>{"&Exit"}) << "no cards window with this form";
}

TEST_F(MenuTest, GroupsStandAsSettingsCalibrationOptionsWhateverTheirOrder)
{
  std::array<THighlightType, 3> types{htOptions, htCalibration, htSettings};
  // next_permutation reaches all six orders only from the ascending one. After the last it returns
  // false and leaves the array ascending again, so the pass without Help also sees six, twelve
  // boards in all.
  std::sort(types.begin(), types.end());
  for (bool withHelp : {true, false}) {
    do {
      MenuBoard fixture;
      if (withHelp)
        fixture.AddTopLevel("&Help");
      for (THighlightType type : types)
        fixture.AddHighlight("Spot", type);
      fixture.board->PaintWindow();
      std::vector<std::string> expected{"&File", "&Settings", "&Calibration", "&Options"};
      if (withHelp)
        expected.push_back("&Help");
      EXPECT_EQ(Captions(fixture.menu->Items()), expected)
          << "order " << types[0] << types[1] << types[2] << (withHelp ? " with" : " without") << " Help";
    } while (std::next_permutation(types.begin(), types.end()));
  }
}

// OPTIONS1 and connectors1 are taken before the paint, so the group and its first item must move
// on to number 2. A title with no letters falls back to Item, where 1 is still free.
TEST_F(MenuTest, NamesTakeTheLowestFreeNumberIgnoringCase)
{
  (new TComponent(form.get()))->SetName("OPTIONS1");
  (new TComponent(form.get()))->SetName("connectors1");
  AddHighlight("&Connectors", htOptions);
  AddHighlight("1-2, 3.", htOptions);
  board->PaintWindow();
  TMenuItem* options = Group("&Options");
  ASSERT_NE(options, nullptr);
  EXPECT_EQ(options->Name(), "Options2");
  EXPECT_EQ(options->Items(0)->Name(), "Connectors2");
  EXPECT_EQ(options->Items(1)->Name(), "Item1") << "a title without a stem";
}

TEST_F(MenuTest, AnEmptyTitleMakesAGroupWithoutChildren)
{
  AddHighlight("", htCalibration);
  board->PaintWindow();
  ASSERT_NE(Group("&Calibration"), nullptr);
  EXPECT_EQ(Group("&Calibration")->Count(), 0);
}

TEST_F(MenuTest, ChoosingTheItemOpensPinsAndTicksChoosingItAgainCloses)
{
  TBoardHighlight* first = AddHighlight("&Connectors", htOptions);
  TBoardHighlight* second = AddHighlight("&Connectors", htOptions);
  board->PaintWindow();
  TMenuItem* item = Group("&Options")->Items(0);

  item->Click();
  ASSERT_NE(first->Popup(), nullptr);
  EXPECT_TRUE(first->Popup()->Visible());
  EXPECT_TRUE(first->Pinned());
  EXPECT_TRUE(item->Checked());
  item->Click();
  EXPECT_FALSE(first->Popup()->Visible());
  EXPECT_FALSE(item->Checked());
  // Closing through the item unlights the whole group, not just the member that opened the popup.
  EXPECT_FALSE(second->IsShowing());

  // The popup held by the member that did not register the item (under
  // another title: a popup captioned "Connectors" exists already).
  MenuBoard other;
  TBoardHighlight* registering = other.AddHighlight("&Ports", htOptions);
  TBoardHighlight* holding = other.AddHighlight("&Ports", htOptions);
  other.board->PaintWindow();
  holding->Perform(CM_MOUSEENTER, 0, 0);
  TMenuItem* linkedItem = other.Group("&Options")->Items(0);
  // The mouse has opened the popup without pinning it, so this click pins and ticks instead of
  // closing; the next one closes.
  linkedItem->Click();
  EXPECT_EQ(registering->Popup(), nullptr);
  EXPECT_TRUE(holding->Pinned());
  EXPECT_TRUE(linkedItem->Checked());
  linkedItem->Click();
  EXPECT_FALSE(holding->Popup()->Visible());
  EXPECT_FALSE(linkedItem->Checked());
}

TEST_F(MenuTest, PreviousAndNextWrapAround)
{
  TBoardHighlight* a = AddHighlight("&A", htSettings);
  TBoardHighlight* b = AddHighlight("&B", htSettings);
  TBoardHighlight* c = AddHighlight("&C", htSettings);
  board->PaintWindow();
  Group("&Settings")->Items(2)->Click();
  // The items stand at 0, 1 and 2, so Next from 2 must give 0, and Previous from 0 must give 2
  // again.
  c->NextButtonClick(nullptr);
  ASSERT_NE(a->Popup(), nullptr);
  EXPECT_TRUE(a->Popup()->Visible()) << "Next on the last opens the first";
  EXPECT_TRUE(a->Pinned());
  EXPECT_FALSE(c->Popup()->Visible());
  a->PreviousButtonClick(nullptr);
  EXPECT_TRUE(c->Popup()->Visible()) << "Previous on the first opens the last";
  EXPECT_FALSE(a->Popup()->Visible());

  b->Perform(CM_MOUSEENTER, 0, 0);
  // The mouse has already opened the target unpinned. Stepping to it must not toggle it shut as a
  // second click on its item would; it stays open and becomes pinned.
  c->PreviousButtonClick(nullptr);
  EXPECT_TRUE(b->Popup()->Visible()) << "an open target stays open";
  EXPECT_TRUE(b->Pinned());
  EXPECT_TRUE(Group("&Settings")->Items(1)->Checked());
}

TEST_F(MenuTest, AOneItemGroupReopensItselfPinned)
{
  TBoardHighlight* only = AddHighlight("&Only", htCalibration);
  board->PaintWindow();
  only->Perform(CM_MOUSEENTER, 0, 0);
  EXPECT_FALSE(only->Pinned());
  // The step from item 0 of one leads back to item 0, so the popup opened by the mouse ends up
  // open and pinned.
  only->NextButtonClick(nullptr);
  EXPECT_TRUE(only->Popup()->Visible());
  EXPECT_TRUE(only->Pinned());
  EXPECT_TRUE(Group("&Calibration")->Items(0)->Checked());
}

TEST_F(MenuTest, HostItemsWithoutAHandlerAreSteppedOver)
{
  AddTopLevel("&Options");
  // This item gets no OnClick, so stepping has nothing to call on it and must pass on.
  auto* hostItem = new TMenuItem(form.get());
  hostItem->SetCaption("&Host");
  Group("&Options")->Add(hostItem);
  TBoardHighlight* spot = AddHighlight("&Spot", htOptions);
  board->PaintWindow();
  spot->Perform(CM_MOUSEENTER, 0, 0);
  spot->NextButtonClick(nullptr);
  EXPECT_TRUE(spot->Popup()->Visible()) << "the only item with a handler is its own";
  EXPECT_TRUE(spot->Pinned());
}

TEST_F(MenuTest, WithoutAMenuNothingIsListedAndOnlyDoneActs)
{
  board->SetMenu(nullptr);
  TBoardHighlight* spot = AddHighlight("&Spot", htOptions);
  // A second highlight gives Next and Previous a possible target, so their standing still comes
  // from the missing menu.
  AddHighlight("&Other", htOptions);
  board->PaintWindow();
  EXPECT_EQ(Captions(menu->Items()), std::vector<std::string>{"&File"});
  spot->Perform(CM_MOUSEENTER, 0, 0);
  spot->NextButtonClick(nullptr);
  spot->PreviousButtonClick(nullptr);
  EXPECT_TRUE(spot->Popup()->Visible());
  spot->DoneButtonClick(nullptr);
  EXPECT_FALSE(spot->Popup()->Visible());
}

} // namespace
