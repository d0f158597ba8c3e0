/*
 * Builds trees in memory, writes them and compares the text exactly, down to indentation and line
 * breaks. Most value tests are tables run through ExpectWritten, which puts each value in a
 * one-property form and expects the same frame around the case's text. Other tests cover object
 * headers, the message for each tree the writer refuses, and reading written text back. The last
 * one rewrites a real definition file and allows one known difference.
 */
#include "vcl/Definition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Definition::ObjectKind;
using Definition::ObjectNode;

// The number is stored as given, without scaling, so a Currency case must pass the amount already
// multiplied by 10000.
TValue Float(long double number, TValue::FloatType type = TValue::FloatType::Extended)
{
  TValue value;
  value.kind = TValue::Kind::Float;
  value.number = number;
  value.floatType = type;
  return value;
}

// Without an index the item is written as plain item; with one, the number follows in brackets.
TStoredItem Item(std::vector<TStoredProperty> properties, std::optional<long long> index = std::nullopt)
{
  return {index, 0, std::move(properties)};
}

// The kind and index keep their defaults, which write as a plain object without a number. Tests
// that need others set them afterwards.
ObjectNode Object(std::string name, std::string className, std::vector<TStoredProperty> properties = {},
    std::vector<ObjectNode> children = {})
{
  ObjectNode node;
  node.name = std::move(name);
  node.className = std::move(className);
  node.properties = std::move(properties);
  node.children = std::move(children);
  return node;
}

// The form and property names must match those in InObject, which supplies the text expected
// around the value.
std::string WriteValue(const TValue& value)
{
  return Definition::Write(Object("Form1", "TForm1", {{"P", 0, value}}));
}

// The property sits at two spaces, so continuation lines in the cases start at four.
std::string InObject(const std::string& propertyText)
{
  return "object Form1: TForm1\n  P = " + propertyText + "\nend\n";
}

// Works out the expected digits apart from the writer, high half of the byte first: 0xBC gives BC.
std::string Hex(const std::vector<unsigned char>& bytes)
{
  static constexpr char Digits[] = "0123456789ABCDEF";
  std::string hex;
  for (unsigned char byte : bytes)
    hex += {Digits[byte >> 4], Digits[byte & 0xF]};
  return hex;
}

// Counts up from 0xA0, so a missing or swapped byte shows. The 33rd is 0xC0, and from the 97th on
// the values wrap round to 0x00.
std::vector<unsigned char> Bytes(std::size_t count)
{
  std::vector<unsigned char> bytes(count);
  for (std::size_t i = 0; i < count; ++i)
    bytes[i] = static_cast<unsigned char>(0xA0 + i);
  return bytes;
}

std::string Repeat(const std::string& text, int times)
{
  std::string repeated;
  for (int i = 0; i < times; ++i)
    repeated += text;
  return repeated;
}

// The text is the value's part alone; ExpectWritten adds the form around it.
struct TValueCase {
  const char* what;
  TValue value;
  std::string text;
};

void ExpectWritten(const std::vector<TValueCase>& cases)
{
  for (const TValueCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(WriteValue(c.value), InObject(c.text));
  }
}

TEST(DefinitionWriter, WritesNumbersIdentsAndSets)
{
  using enum TValue::FloatType;
  // A whole Extended number keeps its .0, or is written with an exponent, so that it reads back as
  // a float and not an integer. A Currency value is written as held: 12345, which stands for
  // 1.2345, becomes 12345.0c. The largest value's digits assume the 80-bit long double.
  ExpectWritten({
      {"zero", IntegerValue(0), "0"},
      {"negative", IntegerValue(-11), "-11"},
      {"largest", IntegerValue(std::numeric_limits<long long>::max()), "9223372036854775807"},
      {"smallest", IntegerValue(std::numeric_limits<long long>::min()), "-9223372036854775808"},
      {"fraction", Float(1.5L), "1.5"},
      {"shortest of a binary fraction", Float(0.1L), "0.1"},
      {"whole float keeps a point", Float(3), "3.0"},
      {"whole float of 18 digits", Float(123456789012345678.0L), "123456789012345678.0"},
      {"negative zero", Float(-0.0L), "-0.0"},
      {"large exponent", Float(1e20L), "1E20"},
      {"negative exponent", Float(1.5e-5L), "1.5E-5"},
      {"exponent of four digits", Float(std::numeric_limits<long double>::max()), "1.189731495357231765E4932"},
      {"single", Float(2.5L, Single), "2.5s"},
      {"currency, held times 10000", Float(12345, Currency), "12345.0c"},
      {"date", Float(45000.25L, Date), "45000.25d"},
      {"true", IdentValue("True"), "True"},
      {"nil", IdentValue("nil"), "nil"},
      {"enum", IdentValue("alClient"), "alClient"},
      {"dotted reference", IdentValue("Form1.Panel1"), "Form1.Panel1"},
      {"empty set", SetValue({}), "[]"},
      {"one member", SetValue({"fsBold"}), "[fsBold]"},
      {"members", SetValue({"akLeft", "akTop", "akRight"}), "[akLeft, akTop, akRight]"},
  });
}

TEST(DefinitionWriter, WritesPlainCharactersQuotedAndOthersByNumber)
{
  // A quote is written as #39, not doubled, although the reader accepts both. The NUL case gives
  // its length because the literal would otherwise end at the zero byte. #233 can stand for its
  // letter because the code page has the same character there, but #133 would read back as another
  // one, so U+0085 stays quoted.
  ExpectWritten({
      {"empty", StringValue(""), "''"},
      {"plain", StringValue("Setup"), "'Setup'"},
      {"quote", StringValue("it's"), "'it'#39's'"},
      {"only a quote", StringValue("'"), "#39"},
      {"line break", StringValue("a\r\nb"), "'a'#13#10'b'"},
      {"leading and trailing controls", StringValue("\tx\n"), "#9'x'#10"},
      {"nul", StringValue(std::string("a\0b", 3)), "'a'#0'b'"},
      {"delete", StringValue("a\x7F"), "'a'#127"},
      {"latin", StringValue("Caf\u00E9"), "'Caf'#233"},
      {"c1 control, quoted since #133 reads as the code page's", StringValue("\u0085"), "'\u0085'"},
      {"euro", StringValue("\u20AC 5"), "#8364' 5'"},
      {"beyond the basic plane", StringValue("\U0001F600!"), "#55357#56832'!'"},
      {"space", StringValue(" "), "' '"},
  });
}

TEST(DefinitionWriter, BreaksStringsLongerThan64CodeUnitsIntoPiecesOf64)
{
  const std::string a64(64, 'a');
  const std::string b64(64, 'b');
  const std::string a63(63, 'a');
  // A broken string starts on a fresh line, leaving the property's own line to end in the equals
  // sign and a space.
  const std::string piece = "\n    '";
  // The limit counts code units of the value, not characters written: 64 line feeds fill a piece
  // though they take 192 characters. With 63 letters before it, a surrogate pair makes 65 units,
  // so its first half ends one piece and its second half starts the next. With 62 letters the
  // total is 64 and nothing is broken.
  ExpectWritten({
      {"64 stay on the line", StringValue(a64), "'" + a64 + "'"},
      {"65 start on the next line", StringValue(a64 + "c"), piece + a64 + "' +" + piece + "c'"},
      {"128 make two pieces", StringValue(a64 + b64), piece + a64 + "' +" + piece + b64 + "'"},
      {"129 make three", StringValue(a64 + b64 + "c"), piece + a64 + "' +" + piece + b64 + "' +" + piece + "c'"},
      {"a numbered character counts one", StringValue(a63 + "\u00E9" + "bc"), piece + a63 + "'#233 +" + piece + "bc'"},
      {"a numbered character past a full piece", StringValue(a64 + "\t"), piece + a64 + "' +\n    #9"},
      {"numbered characters all along", StringValue(std::string(65, '\n')),
          "\n    " + Repeat("#10", 64) + " +\n    #10"},
      // Pieces count UTF-16 code units, so a pair may fall across pieces.
      {"surrogates", StringValue(a63 + "\U0001F600"), piece + a63 + "'#55357 +\n    #56832"},
      {"64 units with a pair", StringValue(std::string(62, 'a') + "\U0001F600"),
          "'" + std::string(62, 'a') + "'#55357#56832"},
  });
}

TEST(DefinitionWriter, WritesBinaryInLinesOf32BytesAndShorterDataInline)
{
  const std::vector<unsigned char> full = Bytes(32);
  // Only its second half is used, as the expected second line of the 64-byte case.
  const std::vector<unsigned char> two = Bytes(64);
  // The switch comes at exactly 32 bytes: 31 stay between the braces, while 32 move to a line of
  // their own. The closing brace follows the last digit directly, so 64 bytes make two lines and
  // no empty third.
  ExpectWritten({
      {"empty", BinaryValue({}), "{}"},
      {"upper-case digits", BinaryValue({0x0A, 0xBC, 0xFF, 0x00}), "{0ABCFF00}"},
      {"31 bytes inline", BinaryValue(Bytes(31)), "{" + Hex(Bytes(31)) + "}"},
      {"32 bytes on a line", BinaryValue(full), "{\n    " + Hex(full) + "}"},
      {"33 bytes", BinaryValue(Bytes(33)), "{\n    " + Hex(full) + "\n    " + Hex({0xC0}) + "}"},
      {"64 bytes", BinaryValue(Bytes(64)), "{\n    " + Hex(full) + "\n    " + Hex({two.begin() + 32, two.end()}) + "}"},
  });
}

TEST(DefinitionWriter, WritesListsAndCollectionsOneLevelDeeper)
{
  // Each nested list or collection indents two more spaces, and its closing bracket stays on the
  // line of the last element or end. Empty ones stay on one line at any depth. A long string
  // inside a list goes one level deeper than its neighbours.
  ExpectWritten({
      {"empty list", ListValue({}), "()"},
      {"strings", ListValue({StringValue("a"), StringValue("b")}), "(\n    'a'\n    'b')"},
      {"values of any kind, nested",
          ListValue({IntegerValue(1), ListValue({IdentValue("x"), ListValue({})}), SetValue({"a"})}),
          "(\n    1\n    (\n      x\n      ())\n    [a])"},
      // The item's line keeps only its indent, as the library writes it.
      {"long string in a list", ListValue({StringValue(std::string(65, 'a'))}),
          "(\n    \n      '" + std::string(64, 'a') + "' +\n      'a')"},
      {"empty collection", CollectionValue({}), "<>"},
      {"items",
          CollectionValue({Item({{"Caption", 0, StringValue("x")}, {"Width", 0, IntegerValue(40)}}), Item({}, 3)}),
          "<\n    item\n      Caption = 'x'\n      Width = 40\n    end\n    item [3]\n    end>"},
      {"collection in an item",
          CollectionValue({Item({{"Sub", 0, CollectionValue({Item({{"A", 0, IntegerValue(1)}})})}})}),
          "<\n    item\n      Sub = <\n        item\n          A = 1\n        end>\n    end>"},
      {"long string in an item", CollectionValue({Item({{"S", 0, StringValue(std::string(65, 'a'))}})}),
          "<\n    item\n      S = \n        '" + std::string(64, 'a') + "' +\n        'a'\n    end>"},
  });
}

TEST(DefinitionWriter, WritesHeadersOfEveryKindAndIndentsEachLevel)
{
  ObjectNode form = Object("Form1", "TForm1", {{"Caption", 0, StringValue("Main")}});
  ObjectNode frame = Object("Frame", "TFrame1", {{"Left", 0, IntegerValue(8)}});
  frame.kind = ObjectKind::Inline;
  // This index is written after the class, with a space before the bracket.
  frame.index = 2;
  ObjectNode button = Object("Button", "TButton");
  button.kind = ObjectKind::Inherited;
  ObjectNode unnamed = Object("", "TMenuItem", {{"Tag", 0, IntegerValue(1)}});
  // Zero is a real index and must be written as [0]; only an unset one is left out.
  unnamed.index = 0;
  // Children are copied into their parent, so button and unnamed must be complete before this
  // line, and frame before the next one.
  frame.children = {button, unnamed};
  form.children = {Object("Panel1", "TPanel", {}, {Object("Label1", "TLabel", {{"Top", 0, IntegerValue(4)}})}), frame};
  EXPECT_EQ(Definition::Write(form),
      "object Form1: TForm1\n"
      "  Caption = 'Main'\n"
      "  object Panel1: TPanel\n"
      "    object Label1: TLabel\n"
      "      Top = 4\n"
      "    end\n"
      "  end\n"
      "  inline Frame: TFrame1 [2]\n"
      "    Left = 8\n"
      "    inherited Button: TButton\n"
      "    end\n"
      "    object TMenuItem [0]\n"
      "      Tag = 1\n"
      "    end\n"
      "  end\n"
      "end\n");
}

TEST(DefinitionWriter, RefusesWhatTheSyntaxCannotHoldAndSaysWhere)
{
  // The message is compared whole, path included.
  struct TBadCase {
    const char* what;
    ObjectNode tree;
    const char* message;
  };
  // Puts the bad property one level down, so the expected path has to name both the form and the
  // panel.
  const auto child = [](std::vector<TStoredProperty> properties) {
    return Object("Form1", "TForm1", {}, {Object("Panel1", "TPanel", std::move(properties))});
  };
  // An unnamed object is reported under its class name. Keywords are refused in any case, as End
  // shows. The overlong case is a line feed spread over two bytes, and the encoded surrogate is
  // U+D800 in three; both look like UTF-8 but are not valid. Collection items count from 0, so the
  // second one appears as Items[1].
  const TBadCase cases[] = {
      {"component name", Object("1st", "TForm1"), "1st: Invalid component name '1st'"},
      {"component name ending in a dot", Object("A.", "TForm1"), "A.: Invalid component name 'A.'"},
      {"class name", Object("Form1", ""), "Form1: Invalid class name ''"},
      {"class name of an unnamed object", Object("", "T-1"), "T-1: Invalid class name 'T-1'"},
      {"property name", child({{"Font..Name", 0, IntegerValue(1)}}), "Form1.Panel1.Font..Name: Invalid property name"},
      {"keyword as property name", child({{"End", 0, IntegerValue(1)}}), "Form1.Panel1.End: Invalid property name"},
      {"ident", child({{"Align", 0, IdentValue("al Client")}}), "Form1.Panel1.Align: Invalid identifier 'al Client'"},
      {"empty ident", child({{"Align", 0, IdentValue("")}}), "Form1.Panel1.Align: Invalid identifier ''"},
      {"set member", child({{"Anchors", 0, SetValue({"akLeft", "a b"})}}),
          "Form1.Panel1.Anchors: Invalid set member 'a b'"},
      {"not a number", child({{"F", 0, Float(std::numeric_limits<long double>::quiet_NaN())}}),
          "Form1.Panel1.F: Float value is not a finite number"},
      {"infinity", child({{"F", 0, Float(-std::numeric_limits<long double>::infinity())}}),
          "Form1.Panel1.F: Float value is not a finite number"},
      {"truncated UTF-8", child({{"Caption", 0, StringValue("Caf\xC3")}}),
          "Form1.Panel1.Caption: String is not valid UTF-8"},
      {"overlong UTF-8", child({{"Caption", 0, StringValue("\xC0\x8A")}}),
          "Form1.Panel1.Caption: String is not valid UTF-8"},
      {"encoded surrogate", child({{"Caption", 0, StringValue("\xED\xA0\x80")}}),
          "Form1.Panel1.Caption: String is not valid UTF-8"},
      {"string in a list", child({{"Lines.Strings", 0, ListValue({StringValue("a"), StringValue("\xFF")})}}),
          "Form1.Panel1.Lines.Strings: String is not valid UTF-8"},
      {"in a collection item", child({{"Items", 0, CollectionValue({Item({}), Item({{"X", 0, IdentValue("1")}})})}}),
          "Form1.Panel1.Items[1].X: Invalid identifier '1'"},
  };
  for (const TBadCase& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      Definition::Write(c.tree);
      // Reached only if the writer accepted the tree; the loop then goes on to the next case.
      ADD_FAILURE() << "written";
    } catch (const EWriteError& error) {
      EXPECT_EQ(error.Message(), c.message);
    }
  }
}

// What the reader reads today: objects, strings, numbers, idents, sets,
// string lists and binary data.
TEST(DefinitionWriter, WrittenTreesReadBackAlike)
{
  // Long enough to be broken into pieces of 64, 64, 64 and 8.
  const std::string a200(200, 'a');
  std::vector<TStoredProperty> strings;
  // These properties all share one name, so the reader must keep duplicates, and in order, for the
  // trees to match.
  for (const char* text : {"", "it's", "a\r\n\tb", "\u00E9\u20AC\u00FF", "\U0001F600 and \U00010348", "a\x7F"})
    strings.push_back({"S", 0, StringValue(text)});
  // At 402 code units this makes seven pieces, with the quote inside the fourth and the accented
  // letter at the very end.
  strings.push_back({"Long", 0, StringValue(a200 + "'" + a200 + "\u00E9")});
  std::vector<TStoredProperty> numbers;
  // A third has no exact decimal form, so it matches only if enough digits are written to restore
  // the same long double. The largest and smallest normal values test both ends of the exponent.
  for (long double number : {0.1L, 1.0L / 3, 3.0L, -0.0L, 1e20L, 1.5e-300L, std::numeric_limits<long double>::max(),
           std::numeric_limits<long double>::min(), -123456789012345678.0L})
    numbers.push_back({"F", 0, Float(number)});
  numbers.push_back({"I", 0, IntegerValue(std::numeric_limits<long long>::min())});
  std::vector<TStoredProperty> others = {
      {"Lines.Strings", 0, ListValue({StringValue("one"), StringValue(a200), StringValue("")})},
      {"Empty.Strings", 0, ListValue({})},
      {"Anchors", 0, SetValue({"akLeft", "akTop"})},
      {"Font.Style", 0, SetValue({})},
      {"Ref", 0, IdentValue("Form1.Panel1")},
  };
  // The sizes lie on both sides of the 32-byte line limit; 100 gives three full lines and a short
  // one.
  for (std::size_t count : {0, 1, 31, 32, 33, 100})
    others.push_back({"Data", 0, BinaryValue(Bytes(count))});
  // Spreads the values over three levels and adds a panel with neither properties nor children.
  const ObjectNode tree = Object("Form1", "TForm1", strings,
      {Object("Numbers", "TPanel", numbers, {Object("Others", "TLabel", others)}), Object("Empty", "TPanel")});
  const std::string text = Definition::Write(tree);
  // Compares with the tree built by hand, so a mistake that the writer and the reader do not share
  // shows up.
  EXPECT_TRUE(Definition::SameTree(Definition::Parse(text), tree)) << text;
}

// Gives an empty string if the file cannot be opened, which the caller checks for.
std::string TemplateText()
{
  std::ifstream in(TEMPLATE_DFM_PATH, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A final line break leaves no trace in the result, so the caller checks for it separately.
// Carriage returns stay in the lines.
std::vector<std::string> Lines(const std::string& text)
{
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

// Our own definition is written as the library writes it, but for the one
// string longer than 64 characters, which the library breaks.
TEST(DefinitionWriter, RewritesTheProgramsDefinitionAsWrittenButForItsLongString)
{
  const std::string original = TemplateText();
  ASSERT_FALSE(original.empty());
  const std::string written = Definition::Write(Definition::Parse(original));
  std::vector<std::string> expected = Lines(original);
  // The string is the last of its list, hence the closing parenthesis, which has to move to the
  // last piece.
  const std::string longLine =
      "      'The connectors consist of a female DB25, a screw terminal, and two post pairs.')";
  const auto at = std::find(expected.begin(), expected.end(), longLine);
  // Must stop the test here, since erasing at the end iterator is undefined.
  ASSERT_NE(at, expected.end());
  EXPECT_EQ(std::count(expected.begin(), expected.end(), longLine), 1);
  // erase returns the position after the removed line, so the insertion puts the replacement
  // exactly where it stood.
  const auto next = expected.erase(at);
  // The first line is the list item's indent alone. The first piece ends after the t of two, its
  // 64th character, and both pieces are indented two spaces further than the item was.
  expected.insert(next,
      {"      ", "        'The connectors consist of a female DB25, a screw terminal, and t' +",
          "        'wo post pairs.')"});
  EXPECT_EQ(Lines(written), expected);
  // Checked on the raw text, because splitting into lines hides whether the last one was ended.
  EXPECT_EQ(written.back(), '\n');
  EXPECT_EQ(written.find('\r'), std::string::npos);
  EXPECT_TRUE(Definition::SameTree(Definition::Parse(written), Definition::Parse(original)));
  // Writing must settle after one pass: the broken string is joined on reading and broken at the
  // same place again.
  EXPECT_EQ(Definition::Write(Definition::Parse(written)), written);
}

}
