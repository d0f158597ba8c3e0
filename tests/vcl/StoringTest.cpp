// Components written back as the tree of their stored definition, and read
// from it again.

#include "vcl/Storing.h"
#include "support/StoredTree.h"
#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "vcl/Streaming.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A root whose class has one handler that can be stored by name and one that cannot. The published
// name is bound to the instance, so a form that is read back finds its own method and not that of
// the form it was stored from.
class TStoringForm : public TForm {
  VCL_CLASS(TStoringForm)
public:
  explicit TStoringForm(TComponent* owner) : TForm(owner)
  {
    PublishMethod<void(TObject*)>("ButtonClick", this, &TStoringForm::ButtonClick);
  }
  static const TClassInfo& StaticClassInfo()
  {
    // Built on the first call, and taking the parent's information by call makes sure that it
    // exists by then. The factory lets code that knows only the class information create such a
    // form.
    static const TClassInfo info("TStoringForm", &TForm::StaticClassInfo(), FactoryOf<TStoringForm>(), {});
    return info;
  }

  void ButtonClick(TObject*) {}
  // Has the same signature as ButtonClick but is not published, so an event that points here has
  // no name to be stored under.
  void Unpublished(TObject*) {}
};

// Left out of RegisterClasses, so that storing one has to be refused.
class TUnregistered : public TComponent {
  VCL_CLASS(TUnregistered)
public:
  using TComponent::TComponent;
};

// Owner and parent are separate: the owner decides which root a component is stored with, the
// parent where it stands in the tree. For a class that is not a control the parent is ignored, and
// the compile-time test is needed because such a class has no SetParent to call.
template <typename T>
T* Make(TComponent* owner, TWinControl* parent, const std::string& name)
{
  auto* component = new T(owner);
  component->SetName(name);
  if constexpr (std::is_base_of_v<TControl, T>)
    component->SetParent(parent);
  return component;
}

// Those the units do not register themselves.
void RegisterClasses()
{
  // Several tests call this within one process, so registering the same class again has to be
  // accepted.
  for (const TClassInfo* info : {&TStoringForm::StaticClassInfo(), &TComponent::StaticClassInfo(),
           &TForm::StaticClassInfo(), &TPanel::StaticClassInfo(), &TMainMenu::StaticClassInfo(),
           &TPopupMenu::StaticClassInfo(), &TMenuItem::StaticClassInfo()})
    RegisterClass(*info);
}

// One of each kind of property, set in code as a program would.
class StoringTest : public ::testing::Test {
protected:
  // Runs once, ahead of the first fixture, since the tests create components by class name when
  // they read a tree.
  static void SetUpTestSuite() { RegisterClasses(); }

  StoringTest()
  {
    form->SetName("Form");
    form->SetCaption("Store");
    form->SetBounds(10, 20, 300, 200);
    form->SetTextHeight(16);

    auto* ok = Make<TButton>(form.get(), form.get(), "OkButton");
    ok->SetCaption("OK");
    ok->SetDefault(true);
    ok->OnClick = TNotifyEvent(form.get(), &TStoringForm::ButtonClick);

    auto* panel = Make<TPanel>(form.get(), form.get(), "Panel1");
    panel->SetBevelOuter(bvLowered);
    // Owned by the form but placed on the panel, so it is stored inside Panel1 and not beside it.
    auto* title = Make<TLabel>(form.get(), panel, "Title");
    title->SetCaption("Heading");
    title->SetAnchors({akLeft, akRight});
    // Changing the style gives the label a font of its own, which is why ParentFont is later
    // expected as False.
    title->Font()->SetStyle({fsBold});

    auto* notes = Make<TMemo>(form.get(), form.get(), "Notes");
    // Naming the memo made its name the first line; without this the stored list would begin with
    // Notes.
    notes->Lines()->Clear();
    notes->Lines()->Add("a");
    // The apostrophe has to be doubled in the stored text: b's becomes 'b''s'.
    notes->Lines()->Add("b's");
    notes->SetColor(clYellow);

    auto* status = Make<TStatusBar>(form.get(), form.get(), "Status");
    TStatusPanel* ready = status->Panels()->Add();
    ready->SetText("Ready");
    ready->SetWidth(80);
    // Only the bevel is set here, so this item is stored without a text or a width.
    status->Panels()->Add()->SetBevel(pbRaised);

    auto* popup = Make<TPopupMenu>(form.get(), nullptr, "Popup1");
    // The memo is stored ahead of the popup, so on reading back the reference names a component
    // that does not exist yet and can be resolved only later.
    notes->SetPopupMenu(popup);
    auto* open = Make<TMenuItem>(form.get(), nullptr, "Open1");
    open->SetCaption("&Open");
    open->OnClick = TNotifyEvent(form.get(), &TStoringForm::ButtonClick);
    popup->Items()->Add(open);
    auto* recent = Make<TMenuItem>(form.get(), nullptr, "Recent1");
    // The form owns both items; it is the menu structure that puts Recent1 inside Open1 in the
    // stored tree.
    open->Add(recent);

    auto* holder = Make<TComponent>(form.get(), nullptr, "Holder");
    // A design position packs two halves into one number. 16 has only the low half set, which
    // gives Left 16 and Top 0.
    holder->SetDesignInfo(16);
  }

  // Created before the constructor's body runs, which fills it. The form has no owner and belongs
  // to the fixture; the components made with it as their owner are freed along with it.
  std::unique_ptr<TStoringForm> form = std::make_unique<TStoringForm>(nullptr);
};

TEST_F(StoringTest, WritesWhatDiffersFromTheDeclaredDefaults)
{
  const Definition::ObjectNode stored = StoreComponent(*form);
  struct Case {
    // Names from the root down, joined by dots. Property names may be dotted too, as Font.Style
    // is.
    const char* path;
    const char* property;
    std::optional<std::string> text; // none: not written
    const char* why;
  };
  const Case cases[] = {
      {"Form.OkButton", "Default", "True", "differs from its default"},
      {"Form.OkButton", "Cancel", std::nullopt, "its default"},
      {"Form.OkButton", "TabStop", std::nullopt, "the button's own default"},
      {"Form.OkButton", "Left", "0", "declared without default"},
      {"Form.OkButton", "Caption", "'OK'", "a string"},
      {"Form.OkButton", "OnClick", "ButtonClick", "the handler's published name"},
      {"Form.OkButton", "ClientWidth", std::nullopt, "never: Width is written"},
      {"Form.OkButton", "TabOrder", "0", "its place among its parent's"},
      {"Form.Panel1", "BevelOuter", "bvLowered", "an enumeration by name"},
      {"Form.Panel1", "Color", std::nullopt, "the panel's default"},
      {"Form.Panel1.Title", "Anchors", "[akLeft, akRight]", "a set by names"},
      {"Form.Panel1.Title", "Font.Style", "[fsBold]", "its own font"},
      {"Form.Panel1.Title", "Font.Size", std::nullopt, "never: Height is written"},
      {"Form.Panel1.Title", "ParentFont", "False", "its own font"},
      {"Form.Panel1.Title", "Color", std::nullopt, "its parent's colour"},
      {"Form.Panel1.Title", "AutoSize", std::nullopt, "the label's own default"},
      {"Form.Notes", "Color", "clYellow", "its own colour"},
      {"Form.Notes", "ParentColor", std::nullopt, "the memo's own default"},
      {"Form.Notes", "Lines.Strings", "('a', 'b''s')", "a string list"},
      {"Form.Notes", "Caption", std::nullopt, "never: its lines are written"},
      {"Form.Notes", "PopupMenu", "Popup1", "a reference by name"},
      {"Form.Notes", "Font.Name", std::nullopt, "its parent's font"},
      {"Form.Status", "Panels", "< item Text = 'Ready' Width = 80 end item Bevel = pbRaised end>", "a collection"},
      {"Form.Status", "Align", std::nullopt, "the status bar's own default"},
      {"Form.Popup1.Open1", "OnClick", "ButtonClick", "a menu item's handler"},
      {"Form.Holder", "Left", "16", "a design position"},
      {"Form.Holder", "Top", std::nullopt, "a design position at 0"},
      {"Form", "Caption", "'Store'", "the root's own"},
      {"Form", "Font.Height", "-11", "a form's own font"},
      {"Form", "Visible", std::nullopt, "a form's default"},
      {"Form", "TextHeight", "16", "kept for the designer"},
      {"Form", "PixelsPerInch", "96", "kept for the designer"},
      {"Form", "OldCreateOrder", "False", "declared without default"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + "." + c.property + ": " + c.why);
    const Definition::ObjectNode* object = FindObject(stored, c.path);
    // Checked on its own, because a wrong path would otherwise look the same as a property that
    // was rightly left out.
    ASSERT_NE(object, nullptr);
    const TStoredProperty* property = FindStored(*object, c.property);
    // A property that was not stored becomes an empty optional, so one comparison covers both
    // kinds of row: a text that must match and a property that must be missing.
    EXPECT_EQ(property != nullptr ? std::optional(ValueText(property->value)) : std::nullopt, c.text);
  }
}

// Ancestors' properties first in the order the library writes them, then the
// class's own, then those written after the published ones.
TEST_F(StoringTest, WritesPropertiesInTheLibrarysOrder)
{
  const Definition::ObjectNode stored = StoreComponent(*form);
  EXPECT_THAT(StoredNames(stored),
      ElementsAre("Left", "Top", "Width", "Height", "Caption", "Font.Charset", "Font.Color", "Font.Height", "Font.Name",
          "Font.Style", "OldCreateOrder", "PixelsPerInch", "TextHeight"));
  // Holder's position is 16 and 0, and a zero half is left out, so Left stands alone.
  EXPECT_THAT(StoredNames(*FindObject(stored, "Form.Holder")), ElementsAre("Left"));
}

// Each windowed control's controls in child order, menus' items inside them,
// the root's components without a parent after its controls; only what the
// root owns.
TEST_F(StoringTest, WritesTheComponentsTheRootOwnsInTheirTree)
{
  // Its parent is the form but it has no owner. That it is missing from the children below shows
  // that owning decides, not being placed on the form. Being local, it goes away before the form
  // does.
  TLabel foreign(nullptr);
  foreign.SetName("Foreign");
  foreign.SetParent(form.get());
  const Definition::ObjectNode stored = StoreComponent(*form);
  std::vector<std::string> children;
  for (const Definition::ObjectNode& child : stored.children)
    children.push_back(child.name + ": " + child.className);
  EXPECT_THAT(children,
      ElementsAre("OkButton: TButton", "Panel1: TPanel", "Notes: TMemo", "Status: TStatusBar", "Popup1: TPopupMenu",
          "Holder: TComponent"));
  // Nested components are looked up by path, since the list above holds only the root's direct
  // children.
  EXPECT_NE(FindObject(stored, "Form.Panel1.Title"), nullptr);
  EXPECT_NE(FindObject(stored, "Form.Popup1.Open1.Recent1"), nullptr);
}

TEST_F(StoringTest, WhatIsStoredReadsBackToComponentsWithTheSameValues)
{
  const Definition::ObjectNode stored = StoreComponent(*form);
  TStoringForm read(nullptr);
  ReadComponentTree(&read, stored);
  // Storing the copy again and comparing the trees cannot notice a value that is lost in both
  // directions of the trip, so the lines that follow also read some values from the components
  // themselves.
  EXPECT_THAT(TreeDifferences(StoreComponent(read), stored), IsEmpty());
  EXPECT_TRUE(Definition::SameTree(StoreComponent(read), stored));

  const auto* status = dynamic_cast<TStatusBar*>(read.FindComponent("Status"));
  ASSERT_NE(status, nullptr);
  ASSERT_EQ(status->Panels()->Count(), 2);
  EXPECT_EQ(status->Panels()->Items(0)->Text(), "Ready");
  EXPECT_EQ(status->Panels()->Items(0)->Width(), 80);
  EXPECT_EQ(status->Panels()->Items(1)->Bevel(), pbRaised);
  const auto* notes = dynamic_cast<TMemo*>(read.FindComponent("Notes"));
  ASSERT_NE(notes, nullptr);
  // The reference must lead to the popup of the form just read, not to the one in the fixture.
  EXPECT_EQ(notes->PopupMenu(), read.FindComponent("Popup1"));
  EXPECT_EQ(read.FindComponent("Holder")->DesignInfo(), 16);
  EXPECT_EQ(read.TextHeight(), 16);
}

// A definition that would not read back is refused, naming the component and
// the property.
TEST_F(StoringTest, RefusesValuesNoDefinitionCanHold)
{
  // Owned by no form, so its name would mean nothing inside a definition of Form. Declared outside
  // the loop, it outlives the forms that refer to it.
  TPopupMenu elsewhere(nullptr);
  elsewhere.SetName("Elsewhere");
  struct Case {
    std::function<void(TStoringForm&)> change;
    const char* message;
  };
  const Case cases[] = {
      {[](TStoringForm& f) {
         static_cast<TControl*>(f.FindComponent("OkButton"))->OnClick = TNotifyEvent(&f, &TStoringForm::Unpublished);
       },
          "Form.OkButton.OnClick: The handler is not a published method of Form"},
      {[&](TStoringForm& f) { static_cast<TControl*>(f.FindComponent("Notes"))->SetPopupMenu(&elsewhere); },
          "Form.Notes.PopupMenu: 'Elsewhere' is not a component of Form"},
      {[](TStoringForm& f) { Make<TUnregistered>(&f, nullptr, "Thing"); },
          "Form.Thing: Class TUnregistered is not registered"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    TStoringForm changed(nullptr);
    // Each case spoils a fresh copy of the fixture's form, so only that one change can be the
    // cause of the error.
    ReadComponentTree(&changed, StoreComponent(*form));
    c.change(changed);
    try {
      StoreComponent(changed);
      // Reached only if storing succeeded, that is, if the value was not refused.
      ADD_FAILURE() << "stored";
    } catch (const EWriteError& error) {
      EXPECT_EQ(error.Message(), c.message);
    }
  }
}

Definition::PropertyNode Stored(const char* name, int line, TValue value)
{
  return Definition::PropertyNode{name, line, std::move(value)};
}

TStoredItem Item(int line, std::vector<TStoredProperty> properties)
{
  return TStoredItem{std::nullopt, line, std::move(properties)};
}

// A status bar's panels, as a definition's collection gives them (lines as
// the text would have them).
Definition::ObjectNode StatusBarTree(TValue panels)
{
  Definition::ObjectNode bar;
  bar.name = "Status";
  bar.className = "TStatusBar";
  bar.line = 2;
  bar.properties = {Stored("Panels", 3, std::move(panels))};
  Definition::ObjectNode root;
  root.name = "Form";
  root.className = "TStoringForm";
  root.line = 1;
  root.children = {bar};
  return root;
}

TEST(CollectionReading, ReplacesTheItemsWithTheStoredOnes)
{
  // These tests do not use the fixture, so each registers the classes for itself.
  RegisterClasses();
  TStoringForm form(nullptr);
  ReadComponentTree(&form,
      StatusBarTree(
          CollectionValue({Item(4, {Stored("Text", 5, StringValue("a")), Stored("Width", 6, IntegerValue(80))}),
              Item(7, {Stored("Bevel", 8, IdentValue("pbNone"))})})));
  const auto* status = dynamic_cast<TStatusBar*>(form.FindComponent("Status"));
  ASSERT_NE(status, nullptr);
  ASSERT_EQ(status->Panels()->Count(), 2);
  EXPECT_EQ(status->Panels()->Items(0)->Text(), "a");
  EXPECT_EQ(status->Panels()->Items(0)->Width(), 80);
  // The second item stores no width, so it keeps the 50 that a new panel starts with.
  EXPECT_EQ(status->Panels()->Items(1)->Width(), 50);
  EXPECT_EQ(status->Panels()->Items(1)->Bevel(), pbNone);
}

// The whole way: the text's collection into the panels and back out.
TEST(CollectionReading, ReadsAndWritesTheTextSyntax)
{
  RegisterClasses();
  // The same string is fed in and expected back, so its indentation and order have to be exactly
  // what the writer produces: Text ahead of Width, and the closing bracket on the last end.
  const std::string panels = "    Panels = <\n"
                             "      item\n"
                             "        Text = 'Ready'\n"
                             "        Width = 120\n"
                             "      end\n"
                             "      item\n"
                             "        Bevel = pbNone\n"
                             "      end>\n";
  TStoringForm form(nullptr);
  ReadComponentText(&form, "object Form: TStoringForm\n  object Status: TStatusBar\n" + panels + "  end\nend\n");
  const auto* status = dynamic_cast<TStatusBar*>(form.FindComponent("Status"));
  ASSERT_NE(status, nullptr);
  ASSERT_EQ(status->Panels()->Count(), 2);
  EXPECT_EQ(status->Panels()->Items(1)->Width(), 50);
  // Only the end is compared, because the writer also puts out properties that the input did not
  // have, such as TabOrder.
  EXPECT_THAT(WriteComponentText(form), ::testing::EndsWith("    TabOrder = 0\n" + panels + "  end\nend\n"));
}

TEST(CollectionReading, ErrorsNameTheItemsProperty)
{
  RegisterClasses();
  struct Case {
    TValue panels;
    const char* message;
  };
  const Case cases[] = {
      {CollectionValue(
           {Item(4, {Stored("Text", 5, StringValue("a"))}), Item(6, {Stored("Widht", 7, IntegerValue(80))})}),
          "Line 7: Form.Status.Panels[1].Widht: Unknown property of class TStatusPanel"},
      {CollectionValue({Item(4, {Stored("Width", 5, StringValue("wide"))})}),
          "Line 5: Form.Status.Panels[0].Width: Integer expected, found a string"},
      {StringValue("a"), "Line 3: Form.Status.Panels: Collection expected, found a string"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    TStoringForm form(nullptr);
    try {
      ReadComponentTree(&form, StatusBarTree(c.panels));
      ADD_FAILURE() << "read";
    } catch (const EReadError& error) {
      EXPECT_EQ(error.Message(), c.message);
    }
    // The status bar comes before the faulty value in the tree, yet it must not be left in the
    // form after a failed read.
    EXPECT_EQ(form.ComponentCount(), 0);
  }
}

// A fresh component writes only what has no declared default: a default
// that is not what the class starts with would be left out and read back
// wrong.
TEST(DeclaredDefaults, AreWhatAFreshComponentHas)
{
  RegisterClasses();
  for (const TClassInfo* info : {&TComponent::StaticClassInfo(), &TForm::StaticClassInfo(), &TButton::StaticClassInfo(),
           &TMemo::StaticClassInfo(), &TLabel::StaticClassInfo(), &TStatusBar::StaticClassInfo(),
           &TRichEdit::StaticClassInfo(), &TPanel::StaticClassInfo(), &TMainMenu::StaticClassInfo(),
           &TPopupMenu::StaticClassInfo(), &TMenuItem::StaticClassInfo()}) {
    SCOPED_TRACE(std::string(info->Name()));
    // Created without an owner, so the pointer here has to free it.
    const std::unique_ptr<TComponent> fresh(info->Create(nullptr));
    // Whatever is written must have no declared default. Left, for instance, is declared without
    // one and is written even when it is 0, which is fine; a written property with a default would
    // mean that the class starts with another value.
    for (const TStoredProperty& stored : StoreComponent(*fresh).properties)
      EXPECT_FALSE(info->FindProperty(stored.name)->DefaultText())
          << stored.name << " = " << ValueText(stored.value) << " is not its default";
  }
}

// A design position as older designers stored it, both halves in one number,
// is written as the library writes it now.
TEST(DesignPosition, IsWrittenAfterThePublishedProperties)
{
  RegisterClasses();
  TStoringForm form(nullptr);
  // 524304 is 8 * 65536 + 16: the high half holds Top 8 and the low half Left 16. The second menu
  // gives the halves separately, and its -4 shows that a half carries a sign.
  ReadComponentText(&form,
      "object Form: TStoringForm\n"
      "  object Menu1: TMainMenu\n    DesignInfo = 524304\n  end\n"
      "  object Menu2: TMainMenu\n    Left = -4\n    Top = 8\n    Tag = 3\n  end\n"
      "end\n");
  const Definition::ObjectNode stored = StoreComponent(form);
  EXPECT_EQ(PropertiesText(FindObject(stored, "Form.Menu1")->properties), " Left = 16 Top = 8");
  // Tag came last in the text that was read but is written first, as a published property.
  EXPECT_EQ(PropertiesText(FindObject(stored, "Form.Menu2")->properties), " Tag = 3 Left = -4 Top = 8");
}

} // namespace
