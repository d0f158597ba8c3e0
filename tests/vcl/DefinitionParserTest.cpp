/*
 * Feeds small definition texts to the parser and compares the trees or error messages that come
 * back. Trees are first flattened to one line of text by the Dump helpers, which call each other
 * for nested values, so a case is just a pair of input and expected strings. ValueOf wraps a lone
 * value in a one-property form, while the header, encoding and error tests pass whole definitions.
 * Error cases also pin the line and the path of names and item indexes at which parsing stopped.
 */
#include "vcl/Definition.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using Definition::ObjectKind;
using Definition::ObjectNode;
using Definition::Parse;

// Declared ahead because DumpProperties and Dump call each other when a collection's items have
// properties.
std::string Dump(const TValue& value);

std::string DumpProperties(const std::vector<TStoredProperty>& properties)
{
  std::string text;
  for (const TStoredProperty& property : properties)
    text += (text.empty() ? "" : " ") + property.name + "=" + Dump(property.value);
  return text;
}

// Puts commas between the pictures that each returns. An empty sequence gives an empty string, so
// an empty set shows as [] and an empty list as ().
template <typename Items, typename Each>
std::string Joined(const Items& items, Each each)
{
  std::string text;
  for (const auto& item : items)
    text += (text.empty() ? "" : ",") + each(item);
  return text;
}

// A compact, unambiguous picture of a value, to compare with what a case
// expects.
std::string Dump(const TValue& value)
{
  switch (value.kind) {
  case TValue::Kind::Integer: return std::to_string(value.integer);
  case TValue::Kind::Float: {
    // std::to_string prints six decimals, so 1.5E-3 shows as f0.001500. Narrowing to double turns
    // 4E-4951 into zero, but the sign survives, as in f-0.000000.
    std::string text = "f" + std::to_string(static_cast<double>(value.number));
    // The enumerator's own value is the suffix letter, so 45000.5D shows a lower-case d. Extended
    // has no suffix in the text and gets none here.
    if (value.floatType != TValue::FloatType::Extended)
      text += static_cast<char>(value.floatType);
    return text;
  }
  case TValue::Kind::String: return "'" + value.text + "'";
  case TValue::Kind::Ident: return value.text;
  case TValue::Kind::Set: return "[" + Joined(value.items, [](const std::string& m) { return m; }) + "]";
  case TValue::Kind::List: return "(" + Joined(value.list, [](const TValue& v) { return Dump(v); }) + ")";
  case TValue::Kind::Binary: return "{" + Joined(value.bytes, [](unsigned char b) { return std::to_string(b); }) + "}";
  case TValue::Kind::Collection:
    // An item's index is shown only when the text gave one, which keeps a plain item distinct from
    // item [0].
    return "<" + Joined(value.collection, [](const TStoredItem& item) {
      return "item" + (item.index ? "[" + std::to_string(*item.index) + "]" : std::string()) + "{" +
          DumpProperties(item.properties) + "}";
    }) + ">";
  }
  return "?";
}

std::string DumpObject(const ObjectNode& node)
{
  // Indexed by the numeric value of ObjectKind, so the order here must follow the enumerators.
  static const char* const kinds[] = {"object", "inherited", "inline"};
  std::string text = std::string(kinds[static_cast<int>(node.kind)]) + " " + node.name + ":" + node.className;
  if (node.index)
    text += "[" + std::to_string(*node.index) + "]";
  // The number after @ is the line of the object's header, which lets a case check line counting
  // as well as structure.
  text += " @" + std::to_string(node.line) + " {" + DumpProperties(node.properties) + "}";
  for (const ObjectNode& child : node.children)
    text += " " + DumpObject(child);
  return text;
}

// The first property of a one-object definition.
std::string ValueOf(const std::string& value)
{
  const ObjectNode root = Parse("object Form1: TForm1\n  P = " + value + "\nend\n");
  return Dump(root.properties.at(0).value);
}

TEST(DefinitionParserTest, ReadsEveryValueForm)
{
  // Sixteen hexadecimal Fs fill all 64 bits and so read as -1. #55357#56832 is a surrogate pair,
  // 0xD83D and 0xDE00, that joins to U+1F600, even across a plus sign. #128 goes through the code
  // page and becomes the euro sign. The expected literal is split before its final b because a hex
  // escape would otherwise swallow that letter as another digit.
  const std::pair<std::string, std::string> cases[] = {
      {"-5", "-5"},
      {"$FF", "255"},
      {"-$10", "-16"},
      {"$FFFFFFFFFFFFFFFF", "-1"},
      {"1.5E-3", "f0.001500"},
      {"4E-4951", "f0.000000"},
      {"-1E-5000", "f-0.000000"},
      {"-2.25e+2", "f-225.000000"},
      {"12.5s", "f12.500000s"},
      {"125000c", "f125000.000000c"},
      {"45000.5D", "f45000.500000d"},
      {"tRuE", "tRuE"},
      {"Form1.Panel1", "Form1.Panel1"},
      {"[]", "[]"},
      {"[akLeft, akTop]", "[akLeft,akTop]"},
      {"( 928 562 )", "(928,562)"},
      {"( 1.5 -2 'a' Ident {0A0B} ( 3 ( ) ) [x] )", "(f1.500000,-2,'a',Ident,{10,11},(3,()),[x])"},
      {"()", "()"},
      {"<>", "<>"},
      {"<\n    item\n      Text = 'a'\n      Width = 80\n    end\n    item [3]\n      Sub = < item end>\n    end>",
          "<item{Text='a' Width=80},item[3]{Sub=<item{}>}>"},
      {"'a' +\n    'b'#13#10'c'", "'ab\r\nc'"},
      {"#1234'x'#55357#56832", "'\xD3\x92x\xF0\x9F\x98\x80'"},
      {"#128#233", "'\xE2\x82\xAC\xC3\xA9'"},
      {"'a'#55357 +\n    #56832'b'",
          "'a\xF0\x9F\x98\x80"
          "b'"},
      {"'caf\xC3\xA9'", "'caf\xC3\xA9'"},
      {"''''", "'''"},
  };
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(ValueOf(text), expected) << text;
}

// Bytes outside ASCII are the 8-bit code page unless the whole text is
// UTF-8 or says so with a byte-order mark.
TEST(DefinitionParserTest, DecodesRawBytesByTheTextsEncoding)
{
  // Takes the whole definition, since the encoding is decided for the text and not for one string.
  const auto caption = [](const std::string& text) { return Parse(text).properties.at(0).value.text; };
  // 0xE9 followed by a space cannot be UTF-8, so the whole text falls back to the code page, where
  // 0x80 is the euro sign and 0x93 an opening quote.
  EXPECT_EQ(caption("object F: TF\n  C = 'caf\xE9 \x80 \x93'\nend"), "caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x9C");
  // The same 0x80 byte now ends a valid two-byte sequence, so the text stays as it is.
  EXPECT_EQ(caption("object F: TF\n  C = '\xD0\x9F\xD1\x80'\nend"), "\xD0\x9F\xD1\x80");
  EXPECT_EQ(caption("\xEF\xBB\xBFobject F: TF\n  C = '\xC2\xA9'\nend"), "\xC2\xA9");
  // After a byte-order mark there is no fallback: a lone 0xA9 is an error, though the code page
  // has a character for it.
  EXPECT_THROW(Parse("\xEF\xBB\xBFobject F: TF\n  C = '\xA9'\nend"), EReadError);
}

TEST(DefinitionParserTest, ReadsObjectHeadersOfEveryKind)
{
  // The index is accepted with or without a space before its bracket. An object without a name has
  // only its class after the keyword, and its name stays empty.
  const ObjectNode root = Parse("inherited Form1: TForm1\n"
                                "  A.B.C.D = 1\n"
                                "  object Splitter1: TSplitter [0]\n"
                                "  end\n"
                                "  inline Frame1: TFrame1\n"
                                "    inherited Label1: TLabel[5]\n"
                                "    end\n"
                                "  end\n"
                                "  object TMenuItem\n"
                                "    Caption = 'x'\n"
                                "  end\n"
                                "end\n");
  EXPECT_EQ(DumpObject(root),
      "inherited Form1:TForm1 @1 {A.B.C.D=1} object Splitter1:TSplitter[0] @3 {} "
      "inline Frame1:TFrame1 @5 {} inherited Label1:TLabel[5] @6 {} "
      "object :TMenuItem @9 {Caption='x'}");
}

TEST(DefinitionParserTest, ReportsTheLineAndPathOfEveryFault)
{
  const auto form = [](const std::string& body) { return "object Form1: TForm1\n" + body + "\nend"; };
  // One parenthesis here and 70 from the loop make 71 levels, past the limit of 64.
  std::string deepList = "(";
  for (int level = 0; level < 70; ++level)
    deepList += "(";
  // An unnamed object appears in the path under its class name, and items count from 0. In the
  // unclosed list the form's end is taken as one more identifier, so the complaint is about the
  // end of the text. The last input is built with an explicit length to keep its NUL byte, and its
  // error gives an offset instead of a line.
  const std::pair<std::string, std::string> cases[] = {
      {form("  object TMenuItem\n    Caption = )\n  end"),
          "Line 3: Form1.TMenuItem.Caption: Value expected, found ')'"},
      {"object Form1: TForm1\n  object TMenuItem\n", "Line 2: Form1.TMenuItem: Unterminated object"},
      {form("  P = < item Text = 'a' >"), "Line 2: Form1.P[0]: 'end' expected, found '>'"},
      {form("  P = <\n item\n end\n item\n Width = )\n end>"), "Line 6: Form1.P[1].Width: Value expected"},
      {form("  P = < foo >"), "Line 2: Form1.P: 'item' or '>' expected, found 'foo'"},
      {form("  P = < item end"), "Line 3: Form1.P: 'item' or '>' expected, found 'end'"},
      {form("  P = ( 1 2"), "Line 3: Form1.P: ')' expected, found end of text"},
      {form("  P = " + deepList), "Line 2: Form1.P: Nested deeper than 64 levels"},
      {form("  object X: TX [y]\n  end"), "Line 2: Form1: Index expected, found 'y'"},
      {form("  object X: TX [1\n  end"), "Line 3: Form1: ']' expected, found 'end'"},
      {form("  P = 'a'#55357"), "Line 2: Form1.P: Unpaired surrogate #55357"},
      {form("  P = 'a' +\n #56832"), "Line 2: Form1.P: Unpaired surrogate #56832"},
      {form("  P = #55357#55357#56832"), "Line 2: Form1.P: Unpaired surrogate #55357"},
      {form("  P = 1E5000"), "Line 2: Form1.P: Number out of range '1E5000'"},
      {form("  P = 12.5q"), "Line 2: Form1.P: Invalid number '12.5' followed by 'q'"},
      {form("  P = $12s"), "Line 2: Form1.P: Invalid number '$12' followed by 's'"},
      {std::string("\xFF\x0A\x00", 3), "Offset 3"},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    try {
      Parse(text);
      // A non-fatal failure, so the remaining cases still run.
      ADD_FAILURE() << "no error";
    } catch (const EReadError& error) {
      // Only the start is compared, so a case may leave out the tail, such as what was found in
      // place of a value.
      EXPECT_THAT(error.Message(), testing::StartsWith(expected));
    }
  }
}

} // namespace
