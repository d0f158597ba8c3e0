/*
 * Checks the reader of binary form definitions against streams assembled byte by byte. Small
 * builders encode values, properties and objects, Form or Stream wraps them, and the result of
 * ParseBinary is compared with a tree built by hand or with an exact error message. In a tree read
 * from a binary stream the line fields hold byte offsets, so many expected numbers are sums of the
 * lengths of the preceding pieces. The later tests cut valid streams at every length, nest them up
 * to and past the depth limit, and try the UTF-8 check on its own.
 */
#include "vcl/Definition.h"

#include "vcl/SysUtils.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

using Definition::ObjectKind;
using Definition::ObjectNode;
using Kind = TValue::Kind;
using FloatType = TValue::FloatType;

// A small builder of binary streams: each function gives the bytes of one
// piece, and pieces are joined with +.
std::string Le(std::uint64_t value, int size)
{
  std::string bytes;
  for (int k = 0; k < size; ++k)
    bytes += static_cast<char>((value >> (8 * k)) & 0xFF);
  return bytes;
}

// Built with an explicit count so that a zero byte is kept; a string made from a literal would end
// there.
std::string Byte(int value)
{
  return std::string(1, static_cast<char>(value));
}

// The zero byte that closes property lists, child lists, sets, lists and collections. It equals an
// empty Short, which is why a property or set member name cannot be empty: its length byte would
// read as the end.
const std::string End = Byte(0);

// The length takes one byte, so text must not exceed 255 bytes; a longer one would get a truncated
// length.
std::string Short(std::string_view text)
{
  return Byte(static_cast<int>(text.size())) + std::string(text);
}

// A value is its type byte followed by the payload, here type 2 and one byte. The helpers below
// follow the same pattern with other types.
std::string Int8(int value)
{
  return Byte(2) + Le(static_cast<std::uint64_t>(value), 1);
}
std::string Int16(int value)
{
  return Byte(3) + Le(static_cast<std::uint64_t>(value), 2);
}
std::string Str(std::string_view text)
{
  return Byte(6) + Short(text);
}
std::string Ident(std::string_view text)
{
  return Byte(7) + Short(text);
}
// For payloads with a four-byte length. The tests use it for types 10, 12 and 20: binary data,
// long strings and UTF-8 strings.
std::string Counted(int type, std::string_view bytes)
{
  return Byte(type) + Le(bytes.size(), 4) + std::string(bytes);
}
// The count is in 16-bit units and not in bytes, so two units are stored as count 2 followed by
// four bytes.
std::string WStr(const std::vector<std::uint16_t>& units)
{
  std::string bytes = Byte(18) + Le(units.size(), 4);
  for (const std::uint16_t unit : units)
    bytes += Le(unit, 2);
  return bytes;
}
// Ten bytes of payload: the 64-bit significand with its explicit leading bit, then the sign in the
// top bit of the last two bytes above a 15-bit exponent biased by 0x3FFF.
std::string Extended(std::uint64_t significand, std::uint16_t signAndExponent)
{
  return Byte(5) + Le(significand, 8) + Le(signAndExponent, 2);
}
// The type is a parameter because types 17, 21 and 23 share this eight-byte layout.
std::string Double(int type, double value)
{
  return Byte(type) + Le(std::bit_cast<std::uint64_t>(value), 8);
}

// Nothing separates name and value. The value must already be encoded with its type byte, which
// lets tests pass a damaged one.
std::string Prop(std::string_view name, const std::string& value)
{
  return Short(name) + value;
}

// Both End bytes are written even when there are no properties or children. The prefix, with the
// flags and the optional index, goes before the class name. For example, a "TFuzzItem" named "A"
// without content takes 10 + 2 + 2 = 14 bytes.
std::string Object(std::string_view className, std::string_view name, const std::string& properties = "",
    const std::string& children = "", const std::string& prefix = "")
{
  return prefix + Short(className) + Short(name) + properties + End + children + End;
}

std::string Stream(const std::string& root)
{
  return "TPF0" + root;
}

// The root sits at offset 4 and its properties start at offset 20.
std::string Form(const std::string& properties, const std::string& children = "")
{
  return Stream(Object("TFuzzForm", "Form1", properties, children));
}

// Placed as the form's only child with no form properties, it sits at
// offset 21 and its properties start at offset 38.
std::string Panel(const std::string& properties)
{
  return Object("TFuzzItem", "Panel1", properties);
}

// A 16-bit resource entry named TFUZZFORM: the stream starts at offset 19.
std::string NamedResource(const std::string& stream, std::uint64_t size)
{
  // The header is 3 + 9 + 1 + 2 + 4 = 19 bytes. The size is a separate argument so that a test can
  // state one that does not match the stream.
  return std::string("\xFF\x0A\x00", 3) + "TFUZZFORM" + End + Le(0x1030, 2) + Le(size, 4) + stream;
}

// Leaves kind at its default, so the integer cases also depend on the kind that a new TValue
// starts with.
TValue Integer(long long integer)
{
  TValue value;
  value.integer = integer;
  return value;
}
// Values stored as Double are expected with the default type as well, since the tree marks just
// Single, Currency and Date apart from Extended.
TValue Float(long double number, FloatType type = FloatType::Extended)
{
  TValue value;
  value.kind = Kind::Float;
  value.number = number;
  value.floatType = type;
  return value;
}
TValue Text(Kind kind, std::string text)
{
  TValue value;
  value.kind = kind;
  value.text = std::move(text);
  return value;
}
TValue SetOf(std::vector<std::string> items)
{
  TValue value;
  value.kind = Kind::Set;
  value.items = std::move(items);
  return value;
}
TValue ListOf(std::vector<TValue> list)
{
  TValue value;
  value.kind = Kind::List;
  value.list = std::move(list);
  return value;
}
TValue BinaryOf(std::vector<unsigned char> bytes)
{
  TValue value;
  value.kind = Kind::Binary;
  value.bytes = std::move(bytes);
  return value;
}

// Compares fields that do not belong to the value's kind too, so leftovers in them are noticed.
// Lists are compared recursively, and the size assertion leaves this call before a missing element
// could be indexed. The collection field is not compared; tests with collections look at it
// themselves.
void ExpectValue(const TValue& actual, const TValue& expected)
{
  EXPECT_EQ(actual.kind, expected.kind);
  EXPECT_EQ(actual.integer, expected.integer);
  EXPECT_EQ(actual.number, expected.number);
  EXPECT_EQ(static_cast<char>(actual.floatType), static_cast<char>(expected.floatType));
  EXPECT_EQ(actual.text, expected.text);
  EXPECT_EQ(actual.items, expected.items);
  EXPECT_EQ(actual.bytes, expected.bytes);
  ASSERT_EQ(actual.list.size(), expected.list.size());
  for (std::size_t i = 0; i < actual.list.size(); ++i)
    ExpectValue(actual.list[i], expected.list[i]);
}

// The reference points into root. Callers that pass a temporary tree must use the value within the
// same expression, because the tree is gone afterwards. With no property at all, at() throws
// instead of reading past the vector.
const TValue& OnlyValue(const ObjectNode& root)
{
  EXPECT_EQ(root.properties.size(), 1u);
  return root.properties.at(0).value;
}

struct ValueCase {
  const char* label;
  std::string encoded;
  TValue expected;
};

TEST(DefinitionBinary, ReadsEveryValueKindIntoTheTextFormsTree)
{
  // 301 bytes do not fit a one-byte length, so this needs the long string type. The last byte is é
  // in code page 1252 and becomes two bytes in UTF-8.
  const std::string ansi300 = std::string(300, 'x') + "\xE9";
  // For the negative Extended, 0xC009 is the sign plus 0x4009, an exponent of 10; the significand
  // stands for 39496 / 32768, and times 1024 that is 1234.25. Currency keeps the stored integer,
  // so 123456 is not divided by 10000. String bytes that form valid UTF-8 are kept and others are
  // read as code page 1252. The surrogate pair D83D DE00 becomes one four-byte character.
  const ValueCase cases[] = {
      {"Int8", Int8(-5), Integer(-5)},
      {"Int16", Int16(-300), Integer(-300)},
      {"Int32", Byte(4) + Le(static_cast<std::uint64_t>(-70000), 4), Integer(-70000)},
      {"Int64", Byte(19) + Le(static_cast<std::uint64_t>(-5000000000), 8), Integer(-5000000000)},
      {"QWord", Byte(22) + Le(0x7FFFFFFFFFFFFFFF, 8), Integer(0x7FFFFFFFFFFFFFFF)},
      {"Extended", Extended(0xC000000000000000, 0x3FFF), Float(1.5L)},
      {"negative Extended", Extended(0x9A48000000000000, 0xC009), Float(-1234.25L)},
      {"Single", Byte(15) + Le(std::bit_cast<std::uint32_t>(0.5F), 4), Float(0.5L, FloatType::Single)},
      {"Currency as written, times 10000", Byte(16) + Le(123456, 8), Float(123456, FloatType::Currency)},
      {"Date", Double(17, 45000.5), Float(45000.5L, FloatType::Date)},
      {"21 is the classic library's Double", Double(21, 2.75), Float(2.75L)},
      {"23 is the re-implementation's Double", Double(23, -0.125), Float(-0.125L)},
      {"String in code page 1252", Str("Caf\xE9 \x80"), Text(Kind::String, "Caf\xC3\xA9 \xE2\x82\xAC")},
      {"String in UTF-8", Str("Caf\xC3\xA9"), Text(Kind::String, "Caf\xC3\xA9")},
      {"1252's unassigned byte", Str("\x81"), Text(Kind::String, "\xC2\x81")},
      {"empty String", Str(""), Text(Kind::String, "")},
      {"long String", Counted(12, ansi300), Text(Kind::String, std::string(300, 'x') + "\xC3\xA9")},
      {"UTF8String", Counted(20, "\xE2\x82\xAC"), Text(Kind::String, "\xE2\x82\xAC")},
      {"WString beyond the basic plane", WStr({'A', 0xD83D, 0xDE00, 0xE9}),
          Text(Kind::String, "A\xF0\x9F\x98\x80\xC3\xA9")},
      {"Ident", Ident("fkInfo"), Text(Kind::Ident, "fkInfo")},
      {"dotted Ident", Ident("Form2.Button1"), Text(Kind::Ident, "Form2.Button1")},
      {"False", Byte(8), Text(Kind::Ident, "False")},
      {"True", Byte(9), Text(Kind::Ident, "True")},
      {"nil", Byte(13), Text(Kind::Ident, "nil")},
      {"Binary", Counted(10, "\x01\x02\xFF"), BinaryOf({0x01, 0x02, 0xFF})},
      {"empty Binary", Counted(10, ""), BinaryOf({})},
      {"Set", Byte(11) + Short("fzBold") + Short("fzItalic") + End, SetOf({"fzBold", "fzItalic"})},
      {"empty Set", Byte(11) + End, SetOf({})},
      {"List of any values", Byte(1) + Str("a") + Int8(7) + Byte(1) + Str("b") + End + End,
          ListOf({Text(Kind::String, "a"), Integer(7), ListOf({Text(Kind::String, "b")})})},
      {"empty List", Byte(1) + End, ListOf({})},
  };
  for (const ValueCase& test : cases) {
    // Names the table row in a failure, which would otherwise show just the shared line in
    // ExpectValue.
    SCOPED_TRACE(test.label);
    ExpectValue(OnlyValue(Definition::ParseBinary(Form(Prop("Value", test.encoded)))), test.expected);
  }
}

// The low bits of an extended's significand survive where long double is
// the x87 format itself.
TEST(DefinitionBinary, ExtendedKeepsEveryBitOfAnX87LongDouble)
{
  // 64 digits identify the x87 format. With fewer, the lowest bits of the significand would be
  // rounded away and the exact comparisons below could not hold.
  if (std::numeric_limits<long double>::digits != 64)
    GTEST_SKIP() << "long double is not the x87 extended format here";
  // 0xBFFB is the sign plus 0x3FFB, an exponent of -4. The significand stands for about 1.6, and
  // 1.6 / 16 gives 0.1.
  EXPECT_EQ(
      OnlyValue(Definition::ParseBinary(Form(Prop("Ratio", Extended(0xCCCCCCCCCCCCCCCD, 0xBFFB))))).number, -0.1L);
  // Exponent 0 with just the lowest bit set is the smallest denormal number, so a reader that
  // assumes a leading one bit would fail here.
  EXPECT_EQ(OnlyValue(Definition::ParseBinary(Form(Prop("Ratio", Extended(1, 0))))).number,
      std::numeric_limits<long double>::denorm_min());
}

TEST(DefinitionBinary, ReadsCollectionItemsWithAndWithoutIndex)
{
  // After type 14 an item is an optional integer index, the byte 1, its properties and an End; one
  // more End closes the collection. The second item has index 2, and the third has neither index
  // nor properties.
  const std::string items = Byte(14) + Byte(1) + Prop("Caption", Str("One")) + End + Int8(2) + Byte(1) +
      Prop("Caption", Str("Two")) + Prop("Width", Int16(300)) + End + Byte(1) + End + End;
  const ObjectNode root = Definition::ParseBinary(Form(Prop("Items", items) + Prop("Empty", Byte(14) + End)));

  ASSERT_EQ(root.properties.size(), 2u);
  const TValue& value = root.properties[0].value;
  EXPECT_EQ(value.kind, Kind::Collection);
  ASSERT_EQ(value.collection.size(), 3u);
  const TStoredItem& first = value.collection[0];
  EXPECT_FALSE(first.index.has_value());
  // "Items" takes 6 bytes from offset 20, so the type byte is at 26 and the first item at 27. Its
  // property follows the item's opening byte, at 28.
  EXPECT_EQ(first.line, 27);
  ASSERT_EQ(first.properties.size(), 1u);
  EXPECT_EQ(first.properties[0].name, "Caption");
  EXPECT_EQ(first.properties[0].line, 28);
  ExpectValue(first.properties[0].value, Text(Kind::String, "One"));
  const TStoredItem& second = value.collection[1];
  EXPECT_EQ(second.index, 2);
  // The first item's property takes 8 + 5 bytes from 28 and its End is at 41. An item with an
  // index starts at the index, not at the list byte behind it.
  EXPECT_EQ(second.line, 42);
  ASSERT_EQ(second.properties.size(), 2u);
  ExpectValue(second.properties[1].value, Integer(300));
  EXPECT_TRUE(value.collection[2].properties.empty());
  // A missing index stays unset and is not replaced by the item's position.
  EXPECT_FALSE(value.collection[2].index.has_value());
  EXPECT_EQ(root.properties[1].value.kind, Kind::Collection);
  EXPECT_TRUE(root.properties[1].value.collection.empty());
}

TEST(DefinitionBinary, ObjectHeadersGiveKindIndexNameAndOffset)
{
  // The unnamed object has both a property and a child, which shows that an empty name does not
  // end the header early.
  const std::string unnamed =
      Object("TFuzzItem", "", Prop("Top", Int8(1)), Object("TFuzzItem", "Inner", Prop("Kind", Ident("fkPlain"))));
  // In the prefix byte, F1 marks an inherited object, F2 announces an index and F4 marks an inline
  // one. F7 combines all three, so an index follows it as well.
  const std::string children = Object("TFuzzItem", "Inh", "", "", Byte(0xF1)) +
      Object("TFuzzItem", "Frame1", "", "", Byte(0xF4)) +
      Object("TFuzzItem", "Ordered", "", "", Byte(0xF2) + Int16(300)) + unnamed +
      Object("TFuzzItem", "Both", "", "", Byte(0xF7) + Int8(-2));
  const ObjectNode root = Definition::ParseBinary(Form(Prop("Left", Int8(5)), children));

  EXPECT_EQ(root.kind, ObjectKind::Object);
  EXPECT_EQ(root.className, "TFuzzForm");
  EXPECT_EQ(root.name, "Form1");
  EXPECT_EQ(root.line, 4);
  EXPECT_FALSE(root.index.has_value());
  ASSERT_EQ(root.properties.size(), 1u);
  EXPECT_EQ(root.properties[0].name, "Left");
  EXPECT_EQ(root.properties[0].line, 20);
  ASSERT_EQ(root.children.size(), 5u);

  const ObjectNode& inherited = root.children[0];
  EXPECT_EQ(inherited.kind, ObjectKind::Inherited);
  EXPECT_EQ(inherited.name, "Inh");
  // Left takes 7 bytes from offset 20 and the End of the form's properties is at 27, so children
  // start at 28. Inh is 1 + 10 + 4 + 2 = 17 bytes long, which puts the next child at 45.
  EXPECT_EQ(inherited.line, 28);
  EXPECT_FALSE(inherited.index.has_value());
  EXPECT_EQ(root.children[1].kind, ObjectKind::Inline);
  EXPECT_EQ(root.children[1].line, 45);
  const ObjectNode& ordered = root.children[2];
  EXPECT_EQ(ordered.kind, ObjectKind::Object);
  EXPECT_EQ(ordered.index, 300);
  // An object's offset is that of its prefix, not of its class name. This child takes 1 + 3 + 10 +
  // 8 + 2 = 24 bytes, so the next one starts at 89.
  EXPECT_EQ(ordered.line, 65);
  EXPECT_EQ(ordered.className, "TFuzzItem");

  const ObjectNode& anonymous = root.children[3];
  EXPECT_EQ(anonymous.name, "");
  EXPECT_EQ(anonymous.className, "TFuzzItem");
  EXPECT_EQ(anonymous.line, 89);
  ASSERT_EQ(anonymous.properties.size(), 1u);
  // The class name takes 10 bytes and the empty name one, so the property is at 89 + 11 = 100. It
  // is 6 bytes long and followed by an End, which puts the child at 107.
  EXPECT_EQ(anonymous.properties[0].line, 100);
  ASSERT_EQ(anonymous.children.size(), 1u);
  EXPECT_EQ(anonymous.children[0].name, "Inner");
  EXPECT_EQ(anonymous.children[0].line, 107);
  ExpectValue(anonymous.children[0].properties.at(0).value, Text(Kind::Ident, "fkPlain"));

  // The text form has one keyword for an object: inherited wins, as the
  // library writes it.
  EXPECT_EQ(root.children[4].kind, ObjectKind::Inherited);
  // Indexes are signed, so a negative one is kept as it is.
  EXPECT_EQ(root.children[4].index, -2);
}

TEST(DefinitionBinary, AResourceHeaderInFrontIsSkippedAndOffsetsCountFromTheFileStart)
{
  const std::string stream = Form(Prop("Caption", Str("Hi")), Panel(Prop("Left", Int8(3))));
  const ObjectNode plain = Definition::ParseBinary(stream);

  const ObjectNode named = Definition::ParseBinary(NamedResource(stream, stream.size()));
  // SameTree has to ignore offsets, because those of the two trees differ by the length of the
  // header.
  EXPECT_TRUE(Definition::SameTree(named, plain));
  EXPECT_EQ(named.line, 19 + 4);
  EXPECT_EQ(named.properties.at(0).line, 19 + 20);

  // A resource can carry a number instead of a name: FF followed by two bytes. This header is 3 +
  // 3 + 2 + 4 = 12 bytes long.
  const std::string ordinal =
      std::string("\xFF\x0A\x00", 3) + Byte(0xFF) + Le(1, 2) + Le(0x1030, 2) + Le(stream.size(), 4) + stream;
  const ObjectNode numbered = Definition::ParseBinary(ordinal);
  EXPECT_TRUE(Definition::SameTree(numbered, plain));
  // The panel stands at offset 33 of the stream.
  EXPECT_EQ(numbered.children.at(0).line, 12 + 33);
}

TEST(DefinitionBinary, ParseTakesBinaryStreamsWithOrWithoutResourceHeader)
{
  const std::string stream = Form(Prop("Caption", Str("Hi")));
  EXPECT_TRUE(Definition::IsBinary(stream));
  EXPECT_TRUE(Definition::IsBinary(NamedResource(stream, stream.size())));
  EXPECT_FALSE(Definition::IsBinary("object Form1: TFuzzForm\nend\n"));
  // The first two bytes match a resource header but the third does not, so they are not enough to
  // call the data binary.
  EXPECT_FALSE(Definition::IsBinary(std::string("\xFF\x0A\x01", 3)));
  // A signature that is cut short does not count either.
  EXPECT_FALSE(Definition::IsBinary("TPF"));

  const ObjectNode parsed = Definition::Parse(stream);
  EXPECT_EQ(parsed.properties.at(0).value.text, "Hi");
  // Parse picks the reader from the data itself and records the choice in the root, as the same
  // check on the text form shows.
  EXPECT_TRUE(parsed.binary);
  EXPECT_FALSE(Definition::Parse("object Form1: TFuzzForm\nend\n").binary);
  EXPECT_EQ(Definition::Parse(NamedResource(stream, stream.size())).name, "Form1");
}

// The message is compared as a whole, so the offset, the path and the wording are all fixed by
// these cases.
struct BrokenCase {
  const char* label;
  std::string data;
  std::string message;
};

// Turns the outcome into text, so a stream that is wrongly accepted shows up as "no error" in the
// comparison. Exceptions other than EReadError pass through and fail the test.
std::string MessageOf(const std::string& data)
{
  try {
    Definition::ParseBinary(data);
  } catch (const EReadError& error) {
    return error.Message();
  }
  return "no error";
}

TEST(DefinitionBinary, BrokenStreamsNameTheOffsetAndThePath)
{
  // The panel's property starts at 38: its name takes 8 bytes, the type byte is at 46, the length
  // at 47 and the text at 48 to 52. The Ends of the panel are at 53 and 54 and that of the form at
  // 55. Cuts at these places show the path getting shorter as objects are closed.
  const std::string hello = Form("", Panel(Prop("Caption", Str("Hello"))));
  // 4 + 10 + 6 + 2 = 22 bytes, the number behind the trailing byte and resource size cases.
  const std::string form = Form("");
  // Errors point at the byte that is at fault: the type byte for a wrong type, the length for one
  // that is too large or a name that is invalid, and the content for a bad number or character. An
  // unnamed object appears in the path by its class name. The wide count 0x80000001 guards against
  // overflow: doubled in 32 bits it would be 2 and seem to fit the four bytes present.
  const BrokenCase cases[] = {
      {"no signature", "TPF", "Offset 0: Signature 'TPF0' expected"},
      {"nothing after the signature", "TPF0", "Offset 4: Unexpected end of data"},
      {"cut in the class name", "TPF0" + Short("TFuzzForm").substr(0, 5),
          "Offset 4: Length 9 runs past the end of data"},
      {"cut before a value", hello.substr(0, 46), "Offset 46: Form1.Panel1.Caption: Unexpected end of data"},
      {"cut before a length", hello.substr(0, 47), "Offset 47: Form1.Panel1.Caption: Unexpected end of data"},
      {"cut in a string", hello.substr(0, 50), "Offset 47: Form1.Panel1.Caption: Length 5 runs past the end of data"},
      {"cut after the properties", hello.substr(0, 53), "Offset 53: Form1.Panel1: Unexpected end of data"},
      {"cut after the children", hello.substr(0, 55), "Offset 55: Form1: Unexpected end of data"},
      {"unknown value type", Form(Prop("Left", Byte(99))), "Offset 25: Form1.Left: Invalid value type 99"},
      {"end of list as a value", Form(Prop("Left", Byte(0))), "Offset 25: Form1.Left: Invalid value type 0"},
      {"unknown value in an unnamed object", Form("", Object("TFuzzItem", "", Prop("Top", Byte(99)))),
          "Offset 36: Form1.TFuzzItem.Top: Invalid value type 99"},
      {"long string's lying length", Form(Prop("Caption", Byte(12) + Le(0xFFFFFFFF, 4) + "abc")),
          "Offset 29: Form1.Caption: Length 4294967295 runs past the end of data"},
      {"wide string's lying count", Form(Prop("Caption", Byte(18) + Le(0x80000001, 4) + "abcd")),
          "Offset 29: Form1.Caption: Length 2147483649 runs past the end of data"},
      {"wide string one unit short", Form(Prop("Caption", Byte(18) + Le(4, 4) + "abcd")),
          "Offset 29: Form1.Caption: Length 4 runs past the end of data"},
      {"binary's lying length", Form(Prop("Picture.Data", Byte(10) + Le(1000, 4) + "abc")),
          "Offset 34: Form1.Picture.Data: Length 1000 runs past the end of data"},
      {"trailing bytes", form + "X", "Offset 22: Trailing bytes after the root object"},
      {"NaN Single", Form(Prop("Ratio", Byte(15) + Le(0x7FC00000, 4))),
          "Offset 27: Form1.Ratio: Invalid floating point value"},
      {"infinite Double", Form(Prop("Ratio", Double(21, std::numeric_limits<double>::infinity()))),
          "Offset 27: Form1.Ratio: Invalid floating point value"},
      {"NaN Date", Form(Prop("Ratio", Double(17, std::numeric_limits<double>::quiet_NaN()))),
          "Offset 27: Form1.Ratio: Invalid floating point value"},
      {"NaN Extended", Form(Prop("Ratio", Extended(0xC000000000000000, 0x7FFF))),
          "Offset 27: Form1.Ratio: Invalid floating point value"},
      {"QWord beyond Int64", Form(Prop("Tag", Byte(22) + Le(0x8000000000000000, 8))),
          "Offset 25: Form1.Tag: Number out of range 9223372036854775808"},
      {"class name", Stream(Object("1Bad", "X")), "Offset 4: Invalid class name '1Bad'"},
      {"empty class name", Stream(Object("", "X")), "Offset 4: Invalid class name ''"},
      {"component name", Stream(Object("TFuzzForm", "Bad Name")), "Offset 14: Invalid component name 'Bad Name'"},
      {"property name", Form(Prop("Font..Style", Int8(1))), "Offset 20: Form1: Invalid property name 'Font..Style'"},
      {"set member", Form(Prop("Font.Style", Byte(11) + Short("fzBold") + Short("fz.Bold") + End)),
          "Offset 39: Form1.Font.Style: Invalid set member 'fz.Bold'"},
      {"identifier of bytes", Form(Prop("Kind", Ident("fk\xE9\n"))),
          "Offset 26: Form1.Kind: Invalid identifier 'fk#233#10'"},
      {"empty identifier", Form(Prop("Kind", Ident(""))), "Offset 26: Form1.Kind: Invalid identifier ''"},
      {"UTF8String not UTF-8", Form(Prop("Caption", Counted(20, "\xC3\x28"))),
          "Offset 33: Form1.Caption: Invalid UTF-8 string"},
      {"high surrogate alone", Form(Prop("Caption", WStr({0xD83D, 'A'}))),
          "Offset 33: Form1.Caption: Unpaired surrogate #55357"},
      {"high surrogate at the end", Form(Prop("Caption", WStr({'A', 0xD83D}))),
          "Offset 35: Form1.Caption: Unpaired surrogate #55357"},
      {"low surrogate alone", Form(Prop("Caption", WStr({'A', 0xDE00}))),
          "Offset 35: Form1.Caption: Unpaired surrogate #56832"},
      {"unknown object flag", Stream(Object("TFuzzForm", "Form1", "", "", Byte(0xF8))),
          "Offset 4: Invalid object prefix #248"},
      {"index not an integer", Stream(Object("TFuzzForm", "Form1", "", "", Byte(0xF2) + Str("1"))),
          "Offset 5: Integer index expected, found value type 6"},
      {"Int64 index", Stream(Object("TFuzzForm", "Form1", "", "", Byte(0xF2) + Byte(19) + Le(1, 8))),
          "Offset 5: Integer index expected, found value type 19"},
      {"collection item not a list", Form(Prop("Items", Byte(14) + Str("x") + End)),
          "Offset 27: Form1.Items: Collection item expected, found value type 6"},
      {"indexed item not a list", Form(Prop("Items", Byte(14) + Int8(3) + Int8(4) + End)),
          "Offset 29: Form1.Items: Collection item expected, found value type 2"},
      {"item's property", Form(Prop("Items", Byte(14) + Byte(1) + Prop("Width", Byte(99)) + End + End)),
          "Offset 34: Form1.Items: Invalid value type 99"},
      {"unterminated resource name", std::string("\xFF\x0A\x00", 3) + "ABC", "Offset 3: Unterminated resource name"},
      {"cut resource header", std::string("\xFF\x0A\x00", 3) + Byte(0xFF) + Le(1, 2) + Le(0x1030, 2) + Le(0, 2),
          "Offset 8: Unexpected end of data"},
      {"resource size too large", NamedResource(form, form.size() + 1),
          "Offset 15: Resource size 23 exceeds the 22 bytes that follow"},
      {"resource size too small", NamedResource(form, form.size() - 1), "Offset 40: Form1: Unexpected end of data"},
      {"bytes after the resource", NamedResource(form, form.size()) + "Z",
          "Offset 41: Trailing bytes after the resource"},
      {"resource of another stream", NamedResource("TPF1", 4), "Offset 19: Signature 'TPF0' expected"},
  };
  for (const BrokenCase& test : cases) {
    SCOPED_TRACE(test.label);
    // Runs every row even after a mismatch, since EXPECT does not leave the loop.
    EXPECT_EQ(MessageOf(test.data), test.message);
  }
}

// A stream cut anywhere is refused, and nothing reads past its end (the
// sanitizers watch the copies).
TEST(DefinitionBinary, EveryTruncationIsAnError)
{
  // Together with the values below this mixes many kinds of value, so the cuts fall inside
  // lengths, payloads, names, indexes and nested items.
  const std::string items = Byte(14) + Int8(1) + Byte(1) + Prop("Caption", WStr({'A', 0xD83D, 0xDE00})) + End + End;
  const std::string values = Prop("Lines.Strings", Byte(1) + Str("a") + Counted(12, "bc") + End) +
      Prop("Picture.Data", Counted(10, "\x01\x02")) + Prop("Font.Style", Byte(11) + Short("fzBold") + End) +
      Prop("Ratio", Extended(0xC000000000000000, 0x3FFF)) + Prop("Items", items);
  const std::string stream =
      Form(values, Object("TFuzzItem", "Item1", Prop("Left", Int16(300)), "", Byte(0xF2) + Int8(0)));
  // The second form also cuts inside the resource header. There the stated size no longer matches
  // what follows once the stream is shortened.
  for (const std::string& whole : {stream, NamedResource(stream, stream.size())}) {
    // The whole stream has to parse first; otherwise the errors below could come from a mistake in
    // the builders and not from the cut.
    ASSERT_NO_THROW(Definition::ParseBinary(whole));
    for (std::size_t size = 0; size < whole.size(); ++size) {
      // A copy of its own ends at the cut. A view into the whole stream would have valid bytes
      // behind it, and reading too far would go unnoticed.
      const std::string cut = whole.substr(0, size);
      SCOPED_TRACE(size);
      EXPECT_THROW(Definition::ParseBinary(std::string_view(cut)), EReadError);
    }
  }
}

// Builds from the inside out: each pass wraps what exists as the only child of a new object, so
// depth counts the root too.
std::string NestedObjects(int depth)
{
  std::string object;
  for (int level = 0; level < depth; ++level)
    object = Object("TFuzzItem", "A", "", object);
  return Stream(object);
}

// In a list, byte 1 opens another list and byte 0 closes one, so depth openings followed by as
// many zeros are balanced.
std::string NestedLists(int depth)
{
  const auto count = static_cast<std::size_t>(depth);
  return Form(Prop("C", std::string(count, '\x01') + std::string(count, '\0')));
}

// Each collection's only item holds the next one as its property C.
std::string NestedCollections(int depth)
{
  std::string value;
  // The innermost item gets no property, because value is still empty in the first pass. From one
  // collection to the next there are four bytes: 14, 1 and the two of the name "C".
  for (int level = 0; level < depth; ++level)
    value = Byte(14) + Byte(1) + (value.empty() ? "" : Prop("C", value)) + End + End;
  return Form(Prop("C", value));
}

TEST(DefinitionBinary, NestingStopsAtSixtyFourLevels)
{
  // Exactly 64 levels are still accepted, for objects, lists and collections alike.
  EXPECT_NO_THROW(Definition::ParseBinary(NestedObjects(64)));
  EXPECT_NO_THROW(Definition::ParseBinary(NestedLists(64)));
  EXPECT_NO_THROW(Definition::ParseBinary(NestedCollections(64)));

  // Gives 65 names joined by dots, so the object that is refused is part of the path.
  std::string path = "A";
  for (int level = 1; level < 65; ++level)
    path += ".A";
  // Each level puts 10 + 2 + 1 = 13 bytes before its child, so the 65th object starts at 4 + 64 *
  // 13 = 836.
  EXPECT_EQ(MessageOf(NestedObjects(65)), "Offset 836: " + path + ": Objects nested deeper than 64 levels");
  // Each list opens one byte after the last, each collection four.
  EXPECT_EQ(MessageOf(NestedLists(65)), "Offset 86: Form1.C: Values nested deeper than 64 levels");
  // The first value starts at 22, after the name "C". The 65th collection is therefore at 22 + 64
  // * 4 = 278, just as the 65th list is at 22 + 64 = 86.
  EXPECT_EQ(MessageOf(NestedCollections(65)), "Offset 278: Form1.C: Values nested deeper than 64 levels");
  // Far deeper input fails the same way rather than exhausting the stack.
  EXPECT_EQ(MessageOf(NestedLists(100000)), "Offset 86: Form1.C: Values nested deeper than 64 levels");
}

TEST(DefinitionBinary, IsValidUtf8RefusesWhatIsNotWellFormed)
{
  // Covers the empty string and sequences of one to four bytes. The last one is U+10FFFF, the
  // highest code point there is.
  for (const char* valid : {"", "plain", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xF4\x8F\xBF\xBF"})
    EXPECT_TRUE(IsValidUtf8(valid)) << valid;
  // In order: a continuation byte alone, a lead byte alone, two sequences cut short, a wrong
  // second byte, two overlong forms, an encoded surrogate, a value just above U+10FFFF and a
  // five-byte form.
  for (const char* invalid : {"\x80", "\xE9", "a\xC3", "\xE2\x82", "\xC3\x28", "\xC0\xAF", "\xE0\x80\xAF",
           "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xF8\x88\x80\x80\x80"})
    EXPECT_FALSE(IsValidUtf8(invalid)) << invalid;
}

} // namespace
