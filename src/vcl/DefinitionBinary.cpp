// The classic binary form of a stored definition, read into the same tree
// as the text syntax. Whatever the stream holds, the tree it gives can be
// written as text again: strings are UTF-8, names are identifiers, floats are
// finite.

#include "vcl/Definition.h"

#include "vcl/SysUtils.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>

namespace Definition {

namespace {

// As deep as the text parser allows; the reader recurses per level.
constexpr int MaxNestingDepth = 64;

constexpr std::string_view Signature = "TPF0";
// A 16-bit resource file's entry: 0xFF, then the type RT_RCDATA as a word.
constexpr std::string_view ResourceStart("\xFF\x0A\x00", 3);
constexpr unsigned char ResourceOrdinalMark = 0xFF;

// The value types of the stream. The classic library and its open-source
// re-implementation disagree on 21: the classic library's vaDouble, the
// re-implementation's vaUString. The classic library's streams are the
// common case, so 21 reads as a double. The re-implementation's 22 and 23
// (vaQWord and its own vaDouble) clash with nothing and are read too.
enum ValueType : unsigned char {
  vaNull,
  vaList,
  vaInt8,
  vaInt16,
  vaInt32,
  vaExtended,
  vaString,
  vaIdent,
  vaFalse,
  vaTrue,
  vaBinary,
  vaSet,
  vaLString,
  vaNil,
  vaCollection,
  vaSingle,
  vaCurrency,
  vaDate,
  vaWString,
  vaInt64,
  vaUTF8String,
  vaDouble,
  vaQWord,
  vaOtherDouble,
};

// An object may start with 0xF0 and these flags in the low half of the byte.
constexpr unsigned char PrefixMark = 0xF0;
enum FilerFlag : unsigned char { ffInherited = 1, ffChildPos = 2, ffInline = 4 };

static_assert(std::numeric_limits<float>::is_iec559 && std::numeric_limits<double>::is_iec559,
    "Single and Double are read as the platform's float and double");

std::uint64_t LittleEndianAt(std::string_view bytes, std::size_t at, std::size_t size)
{
  std::uint64_t value = 0;
  for (std::size_t k = size; k-- > 0;)
    value = (value << 8) | static_cast<unsigned char>(bytes[at + k]);
  return value;
}

// An x87 extended: a 64-bit significand with an explicit integer bit, a
// 15-bit biased exponent and a sign. Built arithmetically, so a platform whose
// long double has another format gets the nearest value it can hold.
long double ExtendedValue(std::uint64_t significand, std::uint16_t signAndExponent)
{
  const int biased = signAndExponent & 0x7FFF;
  if (biased == 0x7FFF)
    return std::numeric_limits<long double>::infinity(); // an infinity or a NaN: refused alike
  // Denormals share the exponent of the smallest normal.
  const long double magnitude = std::ldexp(static_cast<long double>(significand), std::max(biased, 1) - 16383 - 63);
  return (signAndExponent & 0x8000) != 0 ? -magnitude : magnitude;
}

bool IsDottedIdent(std::string_view text)
{
  for (;;) {
    const std::size_t dot = text.find('.');
    if (!IsValidIdent(text.substr(0, dot)))
      return false;
    if (dot == std::string_view::npos)
      return true;
    text.remove_prefix(dot + 1);
  }
}

// Messages stay printable whatever bytes a name holds.
std::string Printable(std::string_view bytes)
{
  std::string text;
  for (const char c : bytes) {
    if (c >= ' ' && c < 0x7F)
      text += c;
    else
      text += "#" + std::to_string(static_cast<unsigned char>(c));
  }
  return text;
}

// Short and long strings carry no code page: UTF-8 when they are valid as
// such, Windows-1252 otherwise.
std::string AnsiToUtf8(std::string_view bytes)
{
  if (IsValidUtf8(bytes))
    return std::string(bytes);
  std::string text;
  for (const char c : bytes)
    AppendUtf8(text, Cp1252ToUnicode(static_cast<unsigned char>(c)));
  return text;
}

TValue MakeValue(TValue::Kind kind)
{
  TValue value;
  value.kind = kind;
  return value;
}

TValue IntegerValue(long long integer)
{
  TValue value = MakeValue(TValue::Kind::Integer);
  value.integer = integer;
  return value;
}

TValue TextValue(TValue::Kind kind, std::string text)
{
  TValue value = MakeValue(kind);
  value.text = std::move(text);
  return value;
}

bool IsIndexType(unsigned char type)
{
  return type == vaInt8 || type == vaInt16 || type == vaInt32;
}

class BinaryParser {
public:
  explicit BinaryParser(std::string_view data) : data_(data), end_(data.size()) {}

  ObjectNode ParseDefinition();

private:
  void SkipResourceHeader();
  void ExpectSignature();
  ObjectNode ParseObject(int depth);
  void ParseHeader(ObjectNode& node);
  long long ParseIndex();
  PropertyNode ParseProperty(int depth);
  TValue ParseValue(int depth);
  TValue ParseList(int depth, std::size_t at);
  TValue ParseCollection(int depth, std::size_t at);
  TStoredItem ParseItem(int depth);
  TValue ParseSet();
  TValue ParseFloat(unsigned char type);
  TValue ParseQWord();
  std::string ReadUtf8();
  std::string ReadUtf16();

  std::size_t Left() const { return end_ - pos_; }
  unsigned char PeekByte() const;
  std::string_view Take(std::size_t count);
  unsigned char ReadByte() { return static_cast<unsigned char>(Take(1)[0]); }
  std::uint64_t ReadLittleEndian(std::size_t size) { return LittleEndianAt(Take(size), 0, size); }
  std::string_view TakeCounted(std::uint64_t count, std::size_t unitSize, std::size_t countAt);
  std::string_view ReadShortString();
  std::string_view ReadLongString(std::size_t unitSize);
  std::string ReadIdent(bool dotted, std::string_view what);
  void CheckIdent(std::string_view text, bool dotted, std::size_t at, std::string_view what) const;
  void CheckValueDepth(int depth, std::size_t at) const;
  [[noreturn]] void Fail(std::size_t offset, std::string_view what) const;

  std::string_view data_;
  std::size_t pos_ = 0;
  std::size_t end_; // the end of the stream: of the data, or of the resource
  std::vector<std::string> path_;
  std::string property_;
};

ObjectNode BinaryParser::ParseDefinition()
{
  // Offsets are reported as the tree's int lines.
  if (data_.size() > static_cast<std::size_t>(INT_MAX))
    Fail(0, "Binary definition larger than 2 GiB");
  SkipResourceHeader();
  ExpectSignature();
  ObjectNode root = ParseObject(1);
  root.binary = true;
  if (pos_ < end_)
    Fail(pos_, "Trailing bytes after the root object");
  if (end_ < data_.size())
    Fail(end_, "Trailing bytes after the resource");
  return root;
}

// The entry's name is a string up to its NUL, or 0xFF and an ordinal; the
// memory flags follow, then the size of the stream.
void BinaryParser::SkipResourceHeader()
{
  if (!data_.starts_with(ResourceStart))
    return;
  pos_ = ResourceStart.size();
  if (PeekByte() == ResourceOrdinalMark) {
    Take(1 + 2); // the mark and the ordinal
  } else {
    const std::size_t nul = data_.find('\0', pos_);
    if (nul == std::string_view::npos)
      Fail(pos_, "Unterminated resource name");
    pos_ = nul + 1;
  }
  Take(2); // the memory flags
  const std::size_t sizeAt = pos_;
  const std::uint64_t size = ReadLittleEndian(4);
  if (size > Left())
    Fail(sizeAt,
        "Resource size " + std::to_string(size) + " exceeds the " + std::to_string(Left()) + " bytes that follow");
  end_ = pos_ + size;
}

void BinaryParser::ExpectSignature()
{
  if (Left() < Signature.size() || data_.substr(pos_, Signature.size()) != Signature)
    Fail(pos_, "Signature 'TPF0' expected");
  pos_ += Signature.size();
}

ObjectNode BinaryParser::ParseObject(int depth)
{
  ObjectNode node;
  node.line = static_cast<int>(pos_);
  ParseHeader(node);
  // An object without a name goes by its class, as its text header shows it.
  path_.push_back(node.name.empty() ? node.className : node.name);
  if (depth > MaxNestingDepth)
    Fail(static_cast<std::size_t>(node.line),
        "Objects nested deeper than " + std::to_string(MaxNestingDepth) + " levels");
  while (PeekByte() != vaNull)
    node.properties.push_back(ParseProperty(1));
  ++pos_;
  while (PeekByte() != vaNull)
    node.children.push_back(ParseObject(depth + 1));
  ++pos_;
  path_.pop_back();
  return node;
}

void BinaryParser::ParseHeader(ObjectNode& node)
{
  if ((PeekByte() & 0xF0) == PrefixMark) {
    const std::size_t at = pos_;
    const unsigned char prefix = ReadByte();
    const unsigned flags = prefix & 0x0F;
    if ((flags & ~unsigned{ffInherited | ffChildPos | ffInline}) != 0)
      Fail(at, "Invalid object prefix #" + std::to_string(prefix));
    if ((flags & ffInherited) != 0)
      node.kind = ObjectKind::Inherited;
    else if ((flags & ffInline) != 0)
      node.kind = ObjectKind::Inline;
    if ((flags & ffChildPos) != 0)
      node.index = ParseIndex();
  }
  node.className = ReadIdent(false, "class name");
  const std::size_t nameAt = pos_;
  const std::string_view name = ReadShortString();
  if (!name.empty())
    CheckIdent(name, false, nameAt, "component name");
  node.name = name;
}

// The creation-order index of an object, the index of a collection item.
long long BinaryParser::ParseIndex()
{
  const std::size_t at = pos_;
  const unsigned char type = ReadByte();
  switch (type) {
  case vaInt8: return static_cast<std::int8_t>(ReadLittleEndian(1));
  case vaInt16: return static_cast<std::int16_t>(ReadLittleEndian(2));
  case vaInt32: return static_cast<std::int32_t>(ReadLittleEndian(4));
  default: Fail(at, "Integer index expected, found value type " + std::to_string(type));
  }
}

// `depth` is 1 for an object's own properties, deeper for those of a
// collection's items, which errors report under the collection's name.
PropertyNode BinaryParser::ParseProperty(int depth)
{
  PropertyNode property;
  property.line = static_cast<int>(pos_);
  property.name = ReadIdent(true, "property name");
  if (depth == 1)
    property_ = property.name;
  property.value = ParseValue(depth);
  if (depth == 1)
    property_.clear();
  return property;
}

TValue BinaryParser::ParseValue(int depth)
{
  const std::size_t at = pos_;
  const unsigned char type = ReadByte();
  switch (type) {
  case vaList: return ParseList(depth, at);
  case vaCollection: return ParseCollection(depth, at);
  case vaSet: return ParseSet();
  case vaInt8: return IntegerValue(static_cast<std::int8_t>(ReadLittleEndian(1)));
  case vaInt16: return IntegerValue(static_cast<std::int16_t>(ReadLittleEndian(2)));
  case vaInt32: return IntegerValue(static_cast<std::int32_t>(ReadLittleEndian(4)));
  case vaInt64: return IntegerValue(static_cast<std::int64_t>(ReadLittleEndian(8)));
  case vaQWord: return ParseQWord();
  case vaExtended:
  case vaSingle:
  case vaCurrency:
  case vaDate:
  case vaDouble:
  case vaOtherDouble: return ParseFloat(type);
  case vaString: return TextValue(TValue::Kind::String, AnsiToUtf8(ReadShortString()));
  case vaLString: return TextValue(TValue::Kind::String, AnsiToUtf8(ReadLongString(1)));
  case vaUTF8String: return TextValue(TValue::Kind::String, ReadUtf8());
  case vaWString: return TextValue(TValue::Kind::String, ReadUtf16());
  case vaIdent: return TextValue(TValue::Kind::Ident, ReadIdent(true, "identifier"));
  case vaFalse: return TextValue(TValue::Kind::Ident, "False");
  case vaTrue: return TextValue(TValue::Kind::Ident, "True");
  case vaNil: return TextValue(TValue::Kind::Ident, "nil");
  case vaBinary: {
    const std::string_view bytes = ReadLongString(1);
    TValue value = MakeValue(TValue::Kind::Binary);
    value.bytes.assign(bytes.begin(), bytes.end());
    return value;
  }
  default: Fail(at, "Invalid value type " + std::to_string(type));
  }
}

TValue BinaryParser::ParseList(int depth, std::size_t at)
{
  CheckValueDepth(depth, at);
  TValue value = MakeValue(TValue::Kind::List);
  while (PeekByte() != vaNull)
    value.list.push_back(ParseValue(depth + 1));
  ++pos_;
  return value;
}

TValue BinaryParser::ParseCollection(int depth, std::size_t at)
{
  CheckValueDepth(depth, at);
  TValue value = MakeValue(TValue::Kind::Collection);
  while (PeekByte() != vaNull)
    value.collection.push_back(ParseItem(depth + 1));
  ++pos_;
  return value;
}

// An item: its index if one was written, then its properties as a list.
TStoredItem BinaryParser::ParseItem(int depth)
{
  TStoredItem item;
  item.line = static_cast<int>(pos_);
  if (IsIndexType(PeekByte()))
    item.index = ParseIndex();
  const std::size_t at = pos_;
  const unsigned char type = ReadByte();
  if (type != vaList)
    Fail(at, "Collection item expected, found value type " + std::to_string(type));
  while (PeekByte() != vaNull)
    item.properties.push_back(ParseProperty(depth));
  ++pos_;
  return item;
}

TValue BinaryParser::ParseSet()
{
  TValue value = MakeValue(TValue::Kind::Set);
  for (;;) {
    const std::size_t at = pos_;
    const std::string_view member = ReadShortString();
    if (member.empty())
      return value;
    CheckIdent(member, false, at, "set member");
    value.items.emplace_back(member);
  }
}

// The text cannot hold an infinity or a NaN, so neither may the tree.
TValue BinaryParser::ParseFloat(unsigned char type)
{
  const std::size_t at = pos_;
  TValue value = MakeValue(TValue::Kind::Float);
  switch (type) {
  case vaExtended: {
    const std::string_view bytes = Take(10);
    value.number = ExtendedValue(LittleEndianAt(bytes, 0, 8), static_cast<std::uint16_t>(LittleEndianAt(bytes, 8, 2)));
    break;
  }
  case vaSingle:
    value.number = std::bit_cast<float>(static_cast<std::uint32_t>(ReadLittleEndian(4)));
    value.floatType = TValue::FloatType::Single;
    break;
  case vaCurrency:
    value.number = static_cast<long double>(static_cast<std::int64_t>(ReadLittleEndian(8)));
    value.floatType = TValue::FloatType::Currency;
    break;
  default:
    value.number = std::bit_cast<double>(ReadLittleEndian(8));
    if (type == vaDate)
      value.floatType = TValue::FloatType::Date;
  }
  if (!std::isfinite(value.number))
    Fail(at, "Invalid floating point value");
  return value;
}

TValue BinaryParser::ParseQWord()
{
  const std::size_t at = pos_;
  const std::uint64_t value = ReadLittleEndian(8);
  if (value > static_cast<std::uint64_t>(std::numeric_limits<long long>::max()))
    Fail(at, "Number out of range " + std::to_string(value));
  return IntegerValue(static_cast<long long>(value));
}

std::string BinaryParser::ReadUtf8()
{
  const std::string_view bytes = ReadLongString(1);
  if (!IsValidUtf8(bytes))
    Fail(pos_ - bytes.size(), "Invalid UTF-8 string");
  return std::string(bytes);
}

// Unpaired surrogates are refused, as the text parser refuses them.
std::string BinaryParser::ReadUtf16()
{
  const std::string_view bytes = ReadLongString(2);
  const std::size_t start = pos_ - bytes.size();
  const auto unitAt = [&bytes](std::size_t k) { return static_cast<char32_t>(LittleEndianAt(bytes, k, 2)); };
  std::string text;
  for (std::size_t k = 0; k < bytes.size(); k += 2) {
    char32_t code = unitAt(k);
    if (IsHighSurrogate(code) && k + 2 < bytes.size() && IsLowSurrogate(unitAt(k + 2))) {
      code = 0x10000 + ((code - 0xD800) << 10) + (unitAt(k + 2) - 0xDC00);
      k += 2;
    } else if (IsHighSurrogate(code) || IsLowSurrogate(code)) {
      Fail(start + k, "Unpaired surrogate #" + std::to_string(code));
    }
    AppendUtf8(text, code);
  }
  return text;
}

unsigned char BinaryParser::PeekByte() const
{
  if (pos_ >= end_)
    Fail(pos_, "Unexpected end of data");
  return static_cast<unsigned char>(data_[pos_]);
}

std::string_view BinaryParser::Take(std::size_t count)
{
  if (count > Left())
    Fail(pos_, "Unexpected end of data");
  const std::string_view bytes = data_.substr(pos_, count);
  pos_ += count;
  return bytes;
}

// A length read from the stream is checked against what is left before
// anything is made of it.
std::string_view BinaryParser::TakeCounted(std::uint64_t count, std::size_t unitSize, std::size_t countAt)
{
  if (count > Left() / unitSize)
    Fail(countAt, "Length " + std::to_string(count) + " runs past the end of data");
  return Take(static_cast<std::size_t>(count) * unitSize);
}

std::string_view BinaryParser::ReadShortString()
{
  const std::size_t at = pos_;
  return TakeCounted(ReadByte(), 1, at);
}

std::string_view BinaryParser::ReadLongString(std::size_t unitSize)
{
  const std::size_t at = pos_;
  return TakeCounted(ReadLittleEndian(4), unitSize, at);
}

std::string BinaryParser::ReadIdent(bool dotted, std::string_view what)
{
  const std::size_t at = pos_;
  const std::string_view text = ReadShortString();
  CheckIdent(text, dotted, at, what);
  return std::string(text);
}

void BinaryParser::CheckIdent(std::string_view text, bool dotted, std::size_t at, std::string_view what) const
{
  if (!(dotted ? IsDottedIdent(text) : IsValidIdent(text)))
    Fail(at, "Invalid " + std::string(what) + " '" + Printable(text) + "'");
}

void BinaryParser::CheckValueDepth(int depth, std::size_t at) const
{
  if (depth > MaxNestingDepth)
    Fail(at, "Values nested deeper than " + std::to_string(MaxNestingDepth) + " levels");
}

void BinaryParser::Fail(std::size_t offset, std::string_view what) const
{
  std::string path;
  for (const std::string& name : path_)
    path += (path.empty() ? "" : ".") + name;
  throw EReadError(Location{static_cast<int>(offset), path, property_, true}.Message(what));
}

} // namespace

bool IsBinary(std::string_view data)
{
  return data.starts_with(Signature) || data.starts_with(ResourceStart);
}

ObjectNode ParseBinary(std::string_view data)
{
  return BinaryParser(data).ParseDefinition();
}

}
