/*
 * Feeds form definitions, text and binary, to the component reader and checks the resulting tree,
 * the property values, the order of calls and the error messages. TTestRoot and TTestItem publish
 * their setters through class info; the reader calls those, and the components append what happens
 * to them to the root's log, which a test can compare. A class must be registered before a
 * definition names it, unless a published field of the root makes it known. The malformed
 * definitions also check that a failed read leaves no components and no loading state.
 */
#include "vcl/Streaming.h"

#include "vcl/Resources.h"
#include "vcl/TypInfo.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

enum TTestKind { tkSmall, tkBig };
enum TTestOption { toFirst, toSecond, toThird };

// Appends to the log of the test root that owns `component`.
void Record(const TComponent* component, const std::string& entry);

// The general child component of the tests. Its setters keep what the reader hands over in public
// fields for comparison afterwards, while SetPick and SetFailLoaded let a definition provoke a
// failure.
class TTestItem : public TComponent {
  VCL_CLASS(TTestItem)
public:
  using TComponent::TComponent;
  static const TClassInfo& StaticClassInfo();

  // Uses the names of both components, so value must not be null, and an entry such as "Button1 in
  // Panel1" also proves that the reader names a component before it gives it a parent.
  void SetParentComponent(TComponent* value) override
  {
    parent = value;
    Record(this, Name() + " in " + value->Name());
  }
  void SetCount(int value)
  {
    count = value;
    // Sampled during the call, because the flag is false again by the time a test can look at the
    // item.
    loadingWhileSet = Loading();
  }
  void SetRatio(long double value) { ratio = value; }
  void SetCaption(const std::string& value) { caption = value; }
  void SetEnabled(bool value) { enabled = value; }
  void SetKind(TTestKind value) { kind = value; }
  void SetOptions(TSet<TTestOption> value) { options = value; }
  void SetFontHeight(int value) { fontHeight = value; }
  void SetData(std::vector<unsigned char> value) { data = std::move(value); }
  void SetBuddy(TComponent* value) { buddy = value; }
  void SetPick(int value)
  {
    // Zero passes. Another value throws a standard exception, which the reader has to turn into an
    // EReadError that carries the property's path and this text.
    if (value != 0)
      throw std::out_of_range("no such pick");
  }
  void SetFailLoaded(int value) { failLoaded = value; }
  // Lends the list out and keeps ownership. The reader fills it in place through this getter, so
  // there is no setter for the lines.
  TStrings* Lines() const { return lines.get(); }

  // Not owned, like buddy below: the components belong to the root.
  TComponent* parent = nullptr;
  int count = 0;
  bool loadingWhileSet = false;
  long double ratio = 0;
  std::string caption;
  bool enabled = false;
  TTestKind kind = tkSmall;
  TSet<TTestOption> options;
  int fontHeight = 0;
  std::vector<unsigned char> data;
  TComponent* buddy = nullptr;
  // 1: Loaded raises the layer's exception, 2: a standard one.
  int failLoaded = 0;
  std::unique_ptr<TStringList> lines = std::make_unique<TStringList>();
  TNotifyEvent OnClick;

protected:
  void Loaded() override
  {
    // The reader calls this after the properties are set, so failLoaded already holds the
    // definition's value and the definition itself can choose how loading fails.
    TComponent::Loaded();
    Record(this, "loaded " + Name());
    if (failLoaded == 1)
      throw EInvalidOperation("not ready");
    if (failLoaded == 2)
      throw std::runtime_error("standard failure");
  }
};

// Known to the reader only through the root's published field.
class TTestPanel : public TTestItem {
  VCL_CLASS(TTestPanel)
public:
  using TTestItem::TTestItem;
  static const TClassInfo& StaticClassInfo()
  {
    // The info of the base class is passed as the parent, and the panel adds no properties of its
    // own.
    static const TClassInfo info("TTestPanel", &TTestItem::StaticClassInfo(), FactoryOf<TTestPanel>(), {});
    return info;
  }
};

class TTestRoot : public TComponent {
  VCL_CLASS(TTestRoot)
public:
  explicit TTestRoot(TComponent* owner = nullptr) : TComponent(owner)
  {
    // Serves two ends: the field's type lets the reader create a TTestPanel, which is not
    // registered, and the field receives the created component whose name matches.
    PublishField("Panel1", &Panel1);
    PublishMethod<void(TObject*)>("ButtonClick", this, &TTestRoot::ButtonClick);
  }
  // Destroys the children while log and the published Panel1 field still exist. Both are gone once
  // the base destructor runs.
  ~TTestRoot() override { DestroyComponents(); }

  static const TClassInfo& StaticClassInfo()
  {
    // Tag is not in this table, yet ValuesDefinition sets it on the root, so the lookup continues
    // in the parent info given as the second argument.
    static const TClassInfo info("TTestRoot", &TComponent::StaticClassInfo(), FactoryOf<TTestRoot>(),
        {
            {"Caption", Prop::String(&TTestRoot::SetCaption)},
        });
    return info;
  }

  void SetCaption(const std::string& value) { caption = value; }
  void ButtonClick(TObject* sender) { clickedBy = sender; }

  TTestPanel* Panel1 = nullptr;
  std::string caption;
  TObject* clickedBy = nullptr;
  std::vector<std::string> log;

protected:
  void Loaded() override
  {
    TComponent::Loaded();
    // Written directly, since Record looks for the log in a component's owner and the roots in
    // these tests have none.
    log.push_back("loaded " + Name());
  }
};

const TClassInfo& TTestItem::StaticClassInfo()
{
  // A dotted name is one whole entry, and its first part alone is not a property: "Lines = < >" is
  // rejected as unknown although Lines.Strings is listed.
  static const TClassInfo info("TTestItem", &TComponent::StaticClassInfo(), FactoryOf<TTestItem>(),
      {
          {"Count", Prop::Integer(&TTestItem::SetCount)},
          {"Ratio", Prop::Setter(&TTestItem::SetRatio, ValueAsFloat)},
          {"Caption", Prop::String(&TTestItem::SetCaption)},
          {"Enabled", Prop::Boolean(&TTestItem::SetEnabled)},
          {"Kind", Prop::Enum(&TTestItem::SetKind, {{"tkSmall", tkSmall}, {"tkBig", tkBig}})},
          {"Options",
              Prop::Set(&TTestItem::SetOptions, {{"toFirst", toFirst}, {"toSecond", toSecond}, {"toThird", toThird}})},
          {"Font.Height", Prop::Integer(&TTestItem::SetFontHeight)},
          {"Lines.Strings", Prop::Strings(&TTestItem::Lines)},
          {"Data",
              Prop::Setter(&TTestItem::SetData,
                  [](const TValue& value) {
                    // The converter receives the parsed value as it is, so it has to check the
                    // kind itself before it hands out the bytes.
                    if (value.kind != TValue::Kind::Binary)
                      throw EReadError("Binary data expected");
                    return value.bytes;
                  })},
          {"Buddy", Prop::Reference(&TTestItem::SetBuddy)},
          {"Pick", Prop::Integer(&TTestItem::SetPick)},
          {"FailLoaded", Prop::Integer(&TTestItem::SetFailLoaded)},
          {"OnClick", Prop::Event(&TTestItem::OnClick)},
      });
  return info;
}

// Finds the log through the owner, not the parent: Button1 stands in Panel1 but is owned by the
// root. Without an owner, or with one that is no TTestRoot, the cast gives null and the entry is
// dropped.
void Record(const TComponent* component, const std::string& entry)
{
  if (auto* root = dynamic_cast<TTestRoot*>(component->Owner()))
    root->log.push_back(entry);
}

// Item1 carries filled values, Item2 the empty set, list and binary block and an integer for the
// floating-point Ratio. The truncation test cuts this same text at each length, so a construct
// added here is covered there as well.
const char* const ValuesDefinition = R"(object Form1: TTestRoot
  Tag = +7
  object Item1: TTestItem
    Count = -42
    Ratio = -2.25E3
    Enabled = True
    Kind = tkBig
    Options = [toFirst, toThird]
    Font.Height = $1F
    Lines.Strings = (
      'one'
      'two''s' #9'tab')
    Data = {
      0A1B
      ff 00}
  end
  object Item2: TTestItem
    Ratio = 7
    Options = []
    Lines.Strings = ()
    Data = {}
  end
end
)";

class StreamingTest : public ::testing::Test {
protected:
  // Runs once for the suite. TTestPanel is not registered here, which makes the tree test depend
  // on the root's published field.
  static void SetUpTestSuite()
  {
    RegisterClass(TTestRoot::StaticClassInfo());
    RegisterClass(TTestItem::StaticClassInfo());
  }

  // Gives null when no component has the name or when it is no TTestItem. A TTestPanel passes,
  // being derived from it.
  TTestItem* Item(std::string_view name) const { return dynamic_cast<TTestItem*>(root.FindComponent(name)); }

  TTestRoot root;
};

TEST_F(StreamingTest, CreatesTheTreeInFileOrderThenCallsLoaded)
{
  ReadComponentText(&root, R"(object Form1: TTestRoot
  Caption = 'Main'
  object Panel1: TTestPanel
    object Button1: TTestItem
      Count = 2
    end
    object Button2: TTestItem
    end
  end
  object Item3: TTestItem
  end
end)");

  EXPECT_EQ(root.Name(), "Form1");
  EXPECT_EQ(root.caption, "Main");
  // The log shows two phases. Parents are set in the order in which the text opens the objects;
  // the Loaded calls start only after the last object, root first and then in order of creation.
  EXPECT_THAT(root.log,
      ElementsAre("Panel1 in Form1", "Button1 in Panel1", "Button2 in Panel1", "Item3 in Form1", "loaded Form1",
          "loaded Panel1", "loaded Button1", "loaded Button2", "loaded Item3"));
  // Four and not two, because the nested buttons are owned by the root too, although their parent
  // is Panel1.
  ASSERT_EQ(root.ComponentCount(), 4);
  EXPECT_EQ(root.Components(0), root.Panel1);
  EXPECT_EQ(Item("Button1")->parent, root.Panel1);
  EXPECT_TRUE(Item("Button1")->loadingWhileSet);
  EXPECT_FALSE(root.Loading());
  for (int i = 0; i < root.ComponentCount(); ++i)
    EXPECT_FALSE(root.Components(i)->Loading()) << root.Components(i)->Name();
}

TEST_F(StreamingTest, SetsValuesOfEveryKind)
{
  ReadComponentText(&root, ValuesDefinition);

  EXPECT_EQ(root.Tag(), 7);
  const TTestItem& item1 = *Item("Item1");
  EXPECT_EQ(item1.count, -42);
  // -2.25 times 1000 is -2250, which a floating-point number holds exactly, so plain equality will
  // do.
  EXPECT_EQ(item1.ratio, -2250.0L);
  EXPECT_TRUE(item1.enabled);
  EXPECT_EQ(item1.kind, tkBig);
  EXPECT_EQ(item1.options, (TSet<TTestOption>{toFirst, toThird}));
  // $1F is hexadecimal: 1 * 16 + 15 = 31.
  EXPECT_EQ(item1.fontHeight, 31);
  // A doubled quote stands for one quote. The blank before #9 starts a new list entry, while #9
  // and 'tab' touch and form a single string.
  EXPECT_THAT(item1.lines->ToVector(), ElementsAre("one", "two's", "\ttab"));
  // Blanks and line breaks between the bytes are skipped, and hex digits may be of either case.
  EXPECT_THAT(item1.data, ElementsAre(0x0A, 0x1B, 0xFF, 0x00));

  const TTestItem& item2 = *Item("Item2");
  EXPECT_EQ(item2.ratio, 7.0L);
  EXPECT_TRUE(item2.options.Empty());
  EXPECT_EQ(item2.lines->Count(), 0);
  EXPECT_TRUE(item2.data.empty());
}

TEST_F(StreamingTest, DecodesStringsToUtf8)
{
  // Codes 128 to 159 follow Windows-1252, so #128 becomes the euro sign U+20AC, the same character
  // as #8364. Larger codes are UTF-16 units: 55357 and 56832 are the surrogates D83D and DE00,
  // which must be joined to U+1F600 before they are encoded as four UTF-8 bytes. A plus sign joins
  // strings across a line break.
  const std::pair<const char*, const char*> cases[] = {
      {"'It''s'", "It's"},
      {"''", ""},
      {"'a'#13#10'b'", "a\r\nb"},
      {"'ab' +\n    'cd' + #33", "abcd!"},
      {"#233't'", "\xC3\xA9t"},
      {"#128#150#159", "\xE2\x82\xAC\xE2\x80\x93\xC5\xB8"},
      {"#8364", "\xE2\x82\xAC"},
      {"#55357#56832", "\xF0\x9F\x98\x80"},
  };
  for (const auto& [literal, expected] : cases) {
    SCOPED_TRACE(literal);
    // A new form for each literal, so that a caption left by an earlier case cannot stand in for a
    // later one.
    TTestRoot form;
    ReadComponentText(&form, std::string("object Form1: TTestRoot\n  Caption = ") + literal + "\nend");
    EXPECT_EQ(form.caption, expected);
  }
}

TEST_F(StreamingTest, BindsHandlerNamesToPublishedMethods)
{
  // The handler is spelled unlike the published ButtonClick, so the binding has to ignore case.
  ReadComponentText(&root, R"(object Form1: TTestRoot
  object Button1: TTestItem
    OnClick = buttonCLICK
  end
end)");

  TTestItem* button = Item("Button1");
  ASSERT_TRUE(button->OnClick.Assigned());
  button->OnClick(button);
  EXPECT_EQ(root.clickedBy, button);
}

TEST_F(StreamingTest, ResolvesReferencesOnceAllComponentsExist)
{
  // Item1 refers to a component further down, which does not exist yet when Buddy is read, so the
  // reader must keep the name and resolve it later. FORM1 shows that the root is a valid target
  // and that case does not matter.
  ReadComponentText(&root, R"(object Form1: TTestRoot
  object Item1: TTestItem
    Buddy = Item2
  end
  object Item2: TTestItem
    Buddy = FORM1
  end
end)");

  EXPECT_EQ(Item("Item1")->buddy, Item("Item2"));
  EXPECT_EQ(Item("Item2")->buddy, &root);
}

// Read ahead on the worker or by the reader itself, the same form or the
// same error.
TEST_F(StreamingTest, ReadsCompiledInResources)
{
  // The bytes are registered by pointer and size, so static storage keeps them valid for as long
  // as the registry may refer to them.
  static const std::string text = "object Form1: TTestRoot\n  Caption = 'From resource'\nend\n";
  static const std::string broken = "object Form1: TTestRoot\n  Caption = 'open\nend\n";
  RegisterResource("TESTFORM", {reinterpret_cast<const unsigned char*>(text.data()), text.size()});
  RegisterResource("BROKEN", {reinterpret_cast<const unsigned char*>(broken.data()), broken.size()});
  // Turns the outcome into a string, so that a read that wrongly succeeds shows up as "no error"
  // in the comparison.
  const auto readError = [this](const char* name) {
    try {
      ReadComponentRes(&root, name);
    } catch (const EReadError& error) {
      return error.Message();
    }
    return std::string("no error");
  };

  for (const bool ahead : {false, true}) {
    SCOPED_TRACE(ahead ? "read ahead" : "read by the reader");
    // These calls stand outside readError, so reading ahead must not throw for the missing or
    // broken resource. The error has to surface in the later ReadComponentRes with the same text.
    if (ahead)
      for (const char* name : {"TestForm", "MISSING", "BROKEN"})
        ReadComponentResAhead(name);
    // Without this the caption from the first pass would satisfy the check in the second.
    root.caption.clear();
    // Registered as TESTFORM, so the lookup must ignore case.
    ReadComponentRes(&root, "TestForm");
    EXPECT_EQ(root.caption, "From resource");
    EXPECT_EQ(readError("MISSING"), "Resource MISSING not found");
    EXPECT_THAT(readError("BROKEN"), testing::StartsWith("Line 2: "));
  }
}

// Builds a definition of the given depth with the root as level 1. Nested(3) opens Form1, P1 and
// P2 and closes with three ends. The depth must be at least 1, or the root stays open.
std::string Nested(int depth)
{
  std::string text = "object Form1: TTestRoot\n";
  for (int level = 1; level < depth; ++level)
    text += "object P" + std::to_string(level) + ": TTestItem\n";
  for (int level = 0; level < depth; ++level)
    text += "end\n";
  return text;
}

TEST_F(StreamingTest, RejectsMalformedDefinitionsLeavingNothingBehind)
{
  const auto item = [](const std::string& body) {
    return "object Form1: TTestRoot\n  object Item1: TTestItem\n" + body +
        "\n  end\n  object Item2: TTestItem\n  end\nend";
  };
  const std::pair<std::string, std::string> cases[] = {
      {"object Form1: TTestRoot\n  object X1: TNope\n  end\nend", "Line 2: Form1.X1: Unknown class TNope"},
      {item("    Colour = 1"), "Line 3: Form1.Item1.Colour: Unknown property"},
      {item("    Count = 'ten'"), "Line 3: Form1.Item1.Count: Integer expected, found a string"},
      {item("    Enabled = Maybe"), "Line 3: Form1.Item1.Enabled: Boolean expected, found 'Maybe'"},
      {item("    Kind = tkHuge"), "Line 3: Form1.Item1.Kind: Invalid property value 'tkHuge'"},
      {item("    OnClick = Nothing"), "Line 3: Form1.Item1.OnClick: Method 'Nothing' not found"},
      {item("    Buddy = Ghost"), "Line 3: Form1.Item1.Buddy: Unresolved reference to 'Ghost'"},
      {item("    Pick = 3"), "Line 3: Form1.Item1.Pick: no such pick"},
      {item("    FailLoaded = 1"), "Line 2: Form1.Item1: not ready"},
      {item("    FailLoaded = 2"), "Line 2: Form1.Item1: standard failure"},
      {"object Form1: TTestRoot\n  object Item1: TTestItem\n    Count = 1\nend", "Line 1: Form1: Unterminated object"},
      {item("    Caption = 'abc"), "Line 3: Form1.Item1.Caption: Unterminated string"},
      {item("    Data = { 0A1 }"), "Line 3: Form1.Item1.Data: Bad binary data: odd number of hex digits"},
      {item("    Data = {\n 0G }"), "Line 4: Form1.Item1.Data: Bad binary data: hex digit expected, found 'G'"},
      {"object Form1: TTestRoot\n  Caption = { 0A",
          "Line 2: Form1.Caption: Bad binary data: '}' expected, found end of text"},
      {item("    Lines.Strings = ( 'a' 3 )"), "Line 3: Form1.Item1.Lines.Strings: String expected, found an integer"},
      {item("    Caption = 'a' +\n  end"), "Line 4: Form1.Item1.Caption: String after '+' expected, found 'end'"},
      {item("    Count = 99999999999999999999"), "Form1.Item1.Count: Number out of range"},
      {item("    Lines = < >"), "Line 3: Form1.Item1.Lines: Unknown property of class TTestItem"},
      {"object Form1: TOther\nend", "Line 1: Form1: Class TTestRoot expected, found TOther"},
      {"object Form1: TTestRoot\n  object Item1: TTestItem\n  end\n  object item1: TTestItem\n  end\nend",
          "Line 4: Form1.item1: A component named item1 already exists"},
      {"inherited Form1: TTestRoot\n  inherited Item9: TTestItem\n  end\nend",
          "Line 2: Form1.Item9: Ancestor for 'Item9' not found"},
      {"object Form1: TTestRoot\n  Caption =", "Line 2: Form1.Caption: Value expected, found end of text"},
      {"object Form1: TTestRoot\nend\nextra", "Line 3: End of text expected, found 'extra'"},
      {"", "Line 1: 'object' expected, found end of text"},
      {Nested(65), "P63.P64: Nested deeper than 64 levels"},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    TTestRoot form;
    // Only EReadError is caught, so an exception of another type that the reader let through would
    // fail the test.
    try {
      ReadComponentText(&form, text);
      ADD_FAILURE() << "no error";
    } catch (const EReadError& error) {
      EXPECT_THAT(error.Message(), HasSubstr(expected));
    }
    // Item1 already exists when a bad property is met, so a count of zero means the reader
    // destroyed what it had created.
    EXPECT_EQ(form.ComponentCount(), 0);
    EXPECT_FALSE(form.Loading());
  }
}

// Errors in a binary definition name the byte offset, not a line.
TEST_F(StreamingTest, ReadsBinaryDefinitionsAndNamesTheirOffsetsInErrors)
{
  using namespace std::string_literals;
  // Form1 with Caption = 'Main' and Item1 with Count = 300; Count's name
  // stands at offset 51.
  const std::string binary = "TPF0\x09"
                             "TTestRoot\x05"
                             "Form1\x07"
                             "Caption\x06\x04"
                             "Main\x00\x09"
                             "TTestItem\x05"
                             "Item1\x05"
                             "Count\x03\x2C\x01\x00\x00\x00"s;
  // The pieces of the literal are split because a hex escape takes in every hex digit that
  // follows: \x05 directly before Form1 would swallow the F. The s suffix keeps the null bytes in
  // the string.
  ReadComponentText(&root, binary);
  EXPECT_EQ(root.caption, "Main");
  // The value is stored low byte first: 2C 01 is 0x012C, which is 300.
  EXPECT_EQ(Item("Item1")->count, 300);

  std::string unknown = binary;
  // The new name is as long as the old one, so its length byte and the offsets stay right.
  unknown.replace(unknown.find("Count"), 5, "Kount");
  TTestRoot form;
  try {
    ReadComponentText(&form, unknown);
    ADD_FAILURE() << "no error";
  } catch (const EReadError& error) {
    // Counted from zero to the length byte before the name: 4 for TPF0, 10 for the root's class, 6
    // for Form1, 8 for Caption, 6 for its value, 1 end mark, 10 for TTestItem and 6 for Item1 make
    // 51.
    EXPECT_EQ(error.Message(), "Offset 51: Form1.Item1.Kount: Unknown property of class TTestItem");
  }
  EXPECT_EQ(form.ComponentCount(), 0);
}

TEST_F(StreamingTest, ReadsSixtyFourLevels)
{
  ReadComponentText(&root, Nested(64));
  // The root counts as a level but not as one of its own components, so 64 levels give 63.
  EXPECT_EQ(root.ComponentCount(), 63);
}

// Cut anywhere, a definition either still reads or fails cleanly.
TEST_F(StreamingTest, EveryTruncationReadsOrFailsCleanly)
{
  const std::string_view text = ValuesDefinition;
  for (std::size_t length = 0; length < text.size(); ++length) {
    TTestRoot form;
    try {
      ReadComponentText(&form, text.substr(0, length));
    } catch (const EReadError&) {
      // A cut that still reads, such as one that loses just the last line break, is accepted
      // without further checks.
      EXPECT_EQ(form.ComponentCount(), 0) << length;
    }
  }
}

} // namespace
