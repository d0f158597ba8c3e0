/*
 * Checks which properties the set-up classes accept from a text definition and what the reader
 * reports when it refuses one. The classes are registered once for the suite; each definition is
 * then read into a fresh form, and the test looks at the error message or at the components found
 * by name. The last test also publishes two handlers on the form and lets them decide a panel's
 * size.
 */
#include "SetupCtrls/SetupCtrls.h"

#include "vcl/Streaming.h"
#include "vcl/TypInfo.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::HasSubstr;

class ComponentDefinitions : public ::testing::Test {
protected:
  static void SetUpTestSuite()
  {
    // The reader creates components from the class names in the text, so the classes have to be
    // known before the first read.
    RegisterClass(TForm::StaticClassInfo());
    RegisterClass(TBoardImage::StaticClassInfo());
    RegisterClass(TBoardHighlight::StaticClassInfo());
    RegisterClass(TRadioPanel::StaticClassInfo());
    RegisterClass(TMainMenu::StaticClassInfo());
  }

  // A form holding one component of `className` with `body` as its
  // properties, from line 3 on.
  static std::string FormWith(const std::string& className, const std::string& body)
  {
    return "object Host: TForm\n  object Part: " + className + "\n" + body +
        "\n  end\n  object Menu1: TMainMenu\n  end\nend\n";
  }
};

TEST_F(ComponentDefinitions, PropertiesAClassDoesNotPublishAreRefused)
{
  // The expected text may be just a part of the message, so many rows stop after the reason. The
  // last three rows name properties that are published but get a bad value: a main menu where a
  // popup menu is wanted, an unknown cursor name, and 40000, which is beyond a signed 16-bit
  // number.
  const std::pair<std::string, std::string> cases[] = {
      {FormWith("TRadioPanel", "    Caption = 'Shown'"),
          "Line 3: Host.Part.Caption: Unknown property of class TRadioPanel"},
      {FormWith("TRadioPanel", "    Anchors = [akLeft]"), "Line 3: Host.Part.Anchors: Unknown property"},
      {FormWith("TRadioPanel", "    Font.Height = -11"), "Line 3: Host.Part.Font.Height: Unknown property"},
      {FormWith("TBoardImage", "    Color = clRed"), "Line 3: Host.Part.Color: Unknown property of class TBoardImage"},
      {FormWith("TBoardImage", "    Caption = 'Board'"), "Line 3: Host.Part.Caption: Unknown property"},
      {FormWith("TBoardImage", "    Font.Name = 'Arial'"), "Line 3: Host.Part.Font.Name: Unknown property"},
      {FormWith("TBoardImage", "    BevelOuter = bvNone"), "Line 3: Host.Part.BevelOuter: Unknown property"},
      {FormWith("TBoardImage", "    TabOrder = 1"), "Line 3: Host.Part.TabOrder: Unknown property"},
      {FormWith("TBoardHighlight", "    Color = clRed"),
          "Line 3: Host.Part.Color: Unknown property of class TBoardHighlight"},
      {FormWith("TBoardHighlight", "    PopupMenu = Menu1"), "Line 3: Host.Part.PopupMenu: Unknown property"},
      {FormWith("TBoardHighlight", "    ParentFont = False"), "Line 3: Host.Part.ParentFont: Unknown property"},
      {FormWith("TBoardImage", "    BiDiMode = bdRightToLeft"), "Line 3: Host.Part.BiDiMode: Unknown property"},
      {FormWith("TBoardImage", "    OnEnter = PartEnter"), "Line 3: Host.Part.OnEnter: Unknown property"},
      {FormWith("TBoardImage", "    PopupMenu = Menu1"),
          "Line 3: Host.Part.PopupMenu: 'Menu1' is not of the property's class"},
      {FormWith("TRadioPanel", "    Cursor = crBusy"), "Line 3: Host.Part.Cursor: Invalid property value 'crBusy'"},
      {FormWith("TRadioPanel", "    Cursor = 40000"), "Line 3: Host.Part.Cursor: 40000 is out of range"},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    TForm form(nullptr);
    try {
      ReadComponentText(&form, text);
      // Records the failure and carries on, so one accepted definition does not hide the rows
      // after it.
      ADD_FAILURE() << "no error";
    } catch (const EReadError& error) {
      EXPECT_THAT(error.Message(), HasSubstr(expected));
    }
    // The refusal takes away the whole read: neither Part nor Menu1 may remain on the form.
    EXPECT_EQ(form.ComponentCount(), 0);
  }
}

TEST_F(ComponentDefinitions, EachClassReadsTheInheritedPropertiesItPublishes)
{
  TForm form(nullptr);
  ReadComponentText(&form, R"(object Host: TForm
  object Board: TBoardImage
    Align = alNone
    Anchors = [akLeft, akTop, akRight]
    Constraints.MinWidth = 20
    Hint = 'board'
    ShowHint = True
    object Spot: TBoardHighlight
      Anchors = [akRight, akBottom]
      Enabled = False
      ParentShowHint = False
    end
  end
  object Panel: TRadioPanel
    Tag = 5
    BevelInner = bvLowered
    Color = clWhite
    Constraints.MaxHeight = 80
    ParentFont = True
    TabStop = True
    Visible = True
  end
end
)");
  // Spot is written inside Board, yet the form finds it by name like the others: nesting in the
  // text makes the board its parent, while the form owns it. A missing component or one of another
  // class gives null, caught by the assertions below.
  auto* board = dynamic_cast<TBoardImage*>(form.FindComponent("Board"));
  auto* spot = dynamic_cast<TBoardHighlight*>(form.FindComponent("Spot"));
  auto* panel = dynamic_cast<TRadioPanel*>(form.FindComponent("Panel"));
  ASSERT_NE(board, nullptr);
  ASSERT_NE(spot, nullptr);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(board->Anchors(), (TAnchors{akLeft, akTop, akRight}));
  EXPECT_EQ(board->Constraints()->MinWidth(), 20);
  EXPECT_EQ(board->Hint(), "board");
  EXPECT_TRUE(board->ShowHint());
  EXPECT_EQ(spot->Anchors(), (TAnchors{akRight, akBottom}));
  EXPECT_FALSE(spot->Enabled());
  EXPECT_FALSE(spot->ParentShowHint());
  EXPECT_FALSE(spot->ShowHint()) << "no longer the board's";
  EXPECT_EQ(panel->Tag(), 5);
  EXPECT_EQ(panel->BevelInner(), bvLowered);
  EXPECT_EQ(panel->Color(), clWhite);
  EXPECT_EQ(panel->Constraints()->MaxHeight(), 80);
  EXPECT_TRUE(panel->ParentFont());
  EXPECT_TRUE(panel->TabStop());
  EXPECT_TRUE(panel->Visible());
}

// Holds a panel between 50 and 250 pixels wide, and refuses to let it grow
// taller than 60.
struct ResizeRules {
  // Refuses the new size as a whole and leaves newHeight as it is, so a height that is too large
  // is not cut down to 60.
  void CanResize(TObject* sender, int&, int& newHeight, bool& resize)
  {
    EXPECT_EQ(sender, panel);
    if (newHeight > 60)
      resize = false;
  }
  // Sets the width limits alone; the two unnamed height limits stay as they came.
  void Constrain(TObject* sender, int& minWidth, int&, int& maxWidth, int&)
  {
    EXPECT_EQ(sender, panel);
    minWidth = 50;
    maxWidth = 250;
  }
  // Set by the test after the definition has been read. Until then it is null, so a handler called
  // during the read would fail the sender check.
  TObject* panel = nullptr;
};

TEST_F(ComponentDefinitions, SizeEventsAreBoundAndDecideTheSize)
{
  // Declared before the form so that it is destroyed after it, since the events bound below keep
  // its address.
  ResizeRules rules;
  TForm form(nullptr);
  // Published before the read, because the definition refers to the handlers by these names.
  form.PublishMethod<void(TObject*, int&, int&, bool&)>("PanelCanResize", &rules, &ResizeRules::CanResize);
  form.PublishMethod<void(TObject*, int&, int&, int&, int&)>("PanelConstrainedResize", &rules, &ResizeRules::Constrain);
  ReadComponentText(&form, R"(object Host: TForm
  object Panel: TRadioPanel
    Width = 194
    Height = 9
    OnCanResize = PanelCanResize
    OnConstrainedResize = PanelConstrainedResize
  end
end
)");
  auto* panel = dynamic_cast<TRadioPanel*>(form.FindComponent("Panel"));
  ASSERT_NE(panel, nullptr);
  rules.panel = panel;
  // 400 is brought down to the upper limit 250, and 10 below is raised to the lower limit 50.
  panel->SetWidth(400);
  EXPECT_EQ(panel->Width(), 250);
  panel->SetWidth(10);
  EXPECT_EQ(panel->Width(), 50);
  // 80 is above 60 and is refused, so the height stays at the 9 from the definition; 40 then
  // passes.
  panel->SetHeight(80);
  EXPECT_EQ(panel->Height(), 9);
  panel->SetHeight(40);
  EXPECT_EQ(panel->Height(), 40);
}

} // namespace
