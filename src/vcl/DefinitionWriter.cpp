// The text syntax of a stored definition, written the way the library
// writes it.

#include "vcl/Definition.h"

#include "vcl/SysUtils.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>

namespace Definition {

namespace {

// Declared ahead because the two comparisons call each other: a collection value holds property
// lists, and a property list holds values.
bool SameProperties(const std::vector<PropertyNode>& a, const std::vector<PropertyNode>& b);

bool SameValue(const TValue& a, const TValue& b)
{
  // Sizes are compared before the loops, so that an index valid for one side is valid for the
  // other. The fields are compared whatever the kind is, so two integers that differ only in a
  // leftover text count as different.
  if (a.kind != b.kind || a.integer != b.integer || a.number != b.number || a.floatType != b.floatType ||
      a.text != b.text || a.items != b.items || a.bytes != b.bytes || a.list.size() != b.list.size() ||
      a.collection.size() != b.collection.size())
    return false;
  for (std::size_t i = 0; i < a.list.size(); ++i)
    if (!SameValue(a.list[i], b.list[i]))
      return false;
  for (std::size_t i = 0; i < a.collection.size(); ++i)
    if (a.collection[i].index != b.collection[i].index ||
        !SameProperties(a.collection[i].properties, b.collection[i].properties))
      return false;
  return true;
}

bool SameProperties(const std::vector<PropertyNode>& a, const std::vector<PropertyNode>& b)
{
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].name != b[i].name || !SameValue(a[i].value, b[i].value))
      return false;
  return true;
}

// The library counts and numbers a string's characters in UTF-16 code units;
// it breaks a longer string into pieces of this many.
constexpr std::size_t StringPieceLength = 64;
// Two digits a byte, so a full line holds 64 hex digits.
constexpr std::size_t BytesPerLine = 32;

bool IsKeyword(std::string_view word)
{
  for (std::string_view keyword : {"object", "inherited", "inline", "end"})
    if (SameText(word, keyword))
      return true;
  return false;
}

// What the reader takes wherever it expects a name: identifiers joined by
// dots.
bool IsDottedIdent(std::string_view text)
{
  // For "Form1.Edit" the first round checks "Form1" (start 0, dot 5) and the second checks "Edit".
  // With no further dot the length is huge, and substr clips it to the end of the text. An empty
  // part, as in "A..B" or after a trailing dot, is handed to IsValidIdent as an empty string.
  for (std::size_t start = 0;;) {
    const std::size_t dot = text.find('.', start);
    if (!IsValidIdent(text.substr(start, dot - start)))
      return false;
    if (dot == std::string_view::npos)
      return true;
    start = dot + 1;
  }
}

// Quoted as they are; every other character is written by its number. The
// C1 controls are quoted too, since "#128" to "#159" read as the characters
// that older definitions meant by them, the code page's.
bool IsPlain(char16_t unit)
{
  // The quote itself is left out because it would close the run; it becomes #39.
  return (unit >= u' ' && unit < 0x7F && unit != u'\'') || (unit >= 0x80 && unit <= 0x9F);
}

// Of valid UTF-8.
std::u16string Utf16(std::string_view utf8)
{
  std::u16string units;
  for (std::size_t at = 0; at < utf8.size();) {
    // NextUtf8 moves the position on past the character it returns, so the loop has no step of its
    // own.
    const char32_t code = NextUtf8(utf8, at);
    if (code < 0x10000) {
      units += static_cast<char16_t>(code);
    } else {
      // Characters above 0xFFFF take a surrogate pair. U+1F600 leaves 0xF600 after the
      // subtraction: the upper ten bits, 0x3D, give 0xD83D, and the lower ten, 0x200, give 0xDE00.
      units += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
      units += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
    }
  }
  return units;
}

// The library's style: upper-case exponent without '+' or leading zeros.
std::string LibraryExponent(std::string text)
{
  const std::size_t e = text.find('e');
  if (e == std::string::npos)
    return text;
  std::string exponent = text.substr(e + 1);
  const bool negative = exponent.front() == '-';
  // "1e+20" becomes "1E20" and "1e-07" becomes "1E-7". The sign is noted before it is erased here.
  // An exponent of nothing but zeros is erased whole, which is why the next line puts a "0" back.
  exponent.erase(0, exponent.find_first_not_of("+-0"));
  return text.substr(0, e) + (negative ? "E-" : "E") + (exponent.empty() ? "0" : exponent);
}

// Builds the text by walking the tree once, appending to out_. A writer serves a single call: the
// Text methods can be called only on an expiring object, since they move the result out. The
// indentation level and the two name stacks follow the walk, so each raise or push is undone on
// the normal way out. A failure leaves them as they are, and the writer is discarded with the
// exception.
class TextWriter {
public:
  std::string Text(const ObjectNode& root) &&
  {
    WriteObject(root);
    // A member is not moved by a plain return, which would copy the whole text.
    return std::move(out_);
  }
  std::string Text(const TValue& value) &&
  {
    WriteValue(value);
    return std::move(out_);
  }

private:
  void WriteObject(const ObjectNode& node);
  void WriteHeader(const ObjectNode& node);
  void WriteProperties(const std::vector<PropertyNode>& properties);
  void WriteValue(const TValue& value);
  void WriteFloat(const TValue& value);
  void WriteString(const std::string& text);
  void WriteIdent(const std::string& ident);
  void WriteSet(const std::vector<std::string>& items);
  void WriteList(const std::vector<TValue>& values);
  void WriteBinary(const std::vector<unsigned char>& bytes);
  void WriteCollection(const std::vector<TStoredItem>& items);

  void Indent() { out_.append(2 * static_cast<std::size_t>(level_), ' '); }
  void NewLine()
  {
    out_ += '\n';
    Indent();
  }
  [[noreturn]] void Fail(std::string_view what) const;

  std::string out_;
  int level_ = 0;
  std::vector<std::string> objects_; // where an error lies
  std::vector<std::string> properties_;
};

void TextWriter::WriteObject(const ObjectNode& node)
{
  // An unnamed object shows up in error messages under its class name.
  objects_.push_back(node.name.empty() ? node.className : node.name);
  WriteHeader(node);
  // Properties and children stand one level deeper than the header and the closing "end".
  // Properties come first, then children in their stored order.
  ++level_;
  WriteProperties(node.properties);
  for (const ObjectNode& child : node.children)
    WriteObject(child);
  --level_;
  Indent();
  out_ += "end\n";
  objects_.pop_back();
}

void TextWriter::WriteHeader(const ObjectNode& node)
{
  // An empty name is allowed and leaves just the class, as in "object TPanel". A named object with
  // an index reads "object Panel1: TPanel [2]".
  if (!node.name.empty() && !IsDottedIdent(node.name))
    Fail("Invalid component name '" + node.name + "'");
  if (!IsDottedIdent(node.className))
    Fail("Invalid class name '" + node.className + "'");
  Indent();
  switch (node.kind) {
  case ObjectKind::Object: out_ += "object "; break;
  case ObjectKind::Inherited: out_ += "inherited "; break;
  case ObjectKind::Inline: out_ += "inline "; break;
  default: Fail("Invalid object kind");
  }
  if (!node.name.empty())
    out_ += node.name + ": ";
  out_ += node.className;
  // The test is for presence, so an index of 0 is written as " [0]".
  if (node.index)
    out_ += " [" + std::to_string(*node.index) + "]";
  out_ += '\n';
}

void TextWriter::WriteProperties(const std::vector<PropertyNode>& properties)
{
  for (const PropertyNode& property : properties) {
    // Pushed before the name is checked, so that the error's path ends with the offending name.
    properties_.push_back(property.name);
    // A keyword there would end the object or start a child.
    if (!IsDottedIdent(property.name) || IsKeyword(property.name))
      Fail("Invalid property name");
    Indent();
    out_ += property.name + " = ";
    // Values end without a line break, which lets the same methods serve list entries and single
    // values. The break is added here.
    WriteValue(property.value);
    out_ += '\n';
    properties_.pop_back();
  }
}

void TextWriter::WriteValue(const TValue& value)
{
  // Lists lead back here for their entries, and collections lead back to WriteProperties, so
  // values nest to whatever depth the tree has.
  switch (value.kind) {
  case TValue::Kind::Integer: out_ += std::to_string(value.integer); break;
  case TValue::Kind::Float: WriteFloat(value); break;
  case TValue::Kind::String: WriteString(value.text); break;
  case TValue::Kind::Ident: WriteIdent(value.text); break;
  case TValue::Kind::Set: WriteSet(value.items); break;
  case TValue::Kind::List: WriteList(value.list); break;
  case TValue::Kind::Binary: WriteBinary(value.bytes); break;
  case TValue::Kind::Collection: WriteCollection(value.collection); break;
  default: Fail("Invalid value kind");
  }
}

// The shortest text that reads back as the same number, and as a float.
void TextWriter::WriteFloat(const TValue& value)
{
  // to_chars would spell these as "inf" or "nan", which are words and not numbers.
  if (!std::isfinite(value.number))
    Fail("Float value is not a finite number");
  // Checked before anything is written, because the enumerator's own value is appended further
  // down as the suffix character.
  switch (value.floatType) {
  case TValue::FloatType::Extended:
  case TValue::FloatType::Single:
  case TValue::FloatType::Currency:
  case TValue::FloatType::Date: break;
  default: Fail("Invalid float type");
  }
  char buffer[64];
  // Without a precision, to_chars gives the shortest digits that read back to the same double, at
  // most 24 characters. It writes no terminating null, so the end comes from result.ptr.
  const auto result = std::to_chars(std::begin(buffer), std::end(buffer), value.number);
  std::string text = LibraryExponent(std::string(std::begin(buffer), result.ptr));
  // 5 comes out as "5" and would read as an integer, so it becomes "5.0". "1E20" already shows
  // that it is a float and stays.
  if (text.find_first_of(".E") == std::string::npos)
    text += ".0";
  out_ += text;
  if (value.floatType != TValue::FloatType::Extended)
    out_ += static_cast<char>(value.floatType);
}

// Runs of plain characters in quotes, others as #N; a string longer than a
// piece starts on a line of its own, and each full piece ends in " +".
void TextWriter::WriteString(const std::string& text)
{
  // Has to come before the conversion, which relies on valid input.
  if (!IsValidUtf8(text))
    Fail("String is not valid UTF-8");
  const std::u16string units = Utf16(text);
  if (units.empty()) {
    out_ += "''";
    return;
  }
  // Raised even for a short string, where it has no effect because no new line is started.
  ++level_;
  if (units.size() > StringPieceLength)
    NewLine();
  std::size_t pieceStart = 0;
  for (std::size_t at = 0; at < units.size();) {
    // A string of 100 units is cut into units 0 to 63, followed by " +", and units 64 to 99, with
    // nothing after them. Exactly 64 units stay on the property's line.
    const std::size_t pieceEnd = std::min(units.size(), pieceStart + StringPieceLength);
    // "It's" is written as 'It'#39's'. A quoted run also stops at the end of the piece, so its
    // closing quote comes before the " +".
    if (IsPlain(units[at])) {
      out_ += '\'';
      for (; at < pieceEnd && IsPlain(units[at]); ++at)
        AppendUtf8(out_, units[at]);
      out_ += '\'';
    } else {
      // Surrogates are written one by one: U+1F600 becomes #55357#56832. The end of a piece may
      // therefore fall between the two halves.
      out_ += '#' + std::to_string(units[at++]);
    }
    // The second test keeps the " +" off the last piece, where nothing follows to be joined.
    if (at == pieceEnd && at < units.size()) {
      out_ += " +";
      NewLine();
      pieceStart = at;
    }
  }
  --level_;
}

void TextWriter::WriteIdent(const std::string& ident)
{
  if (!IsDottedIdent(ident))
    Fail("Invalid identifier '" + ident + "'");
  out_ += ident;
}

void TextWriter::WriteSet(const std::vector<std::string>& items)
{
  // Stays on one line however many members there are; an empty set is "[]".
  out_ += '[';
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (!IsDottedIdent(items[i]))
      Fail("Invalid set member '" + items[i] + "'");
    out_ += (i == 0 ? "" : ", ") + items[i];
  }
  out_ += ']';
}

void TextWriter::WriteList(const std::vector<TValue>& values)
{
  out_ += '(';
  ++level_;
  // The break comes before each entry, so the closing parenthesis follows directly on the last one
  // and an empty list is "()".
  for (const TValue& value : values) {
    NewLine();
    WriteValue(value);
  }
  --level_;
  out_ += ')';
}

// Fewer bytes than a line stay on the property's line.
void TextWriter::WriteBinary(const std::vector<unsigned char>& bytes)
{
  static constexpr char Digits[] = "0123456789ABCDEF";
  // 31 bytes stay on the property's line. 40 bytes start a new line for the first 32 and another
  // for the remaining 8.
  const bool multiLine = bytes.size() >= BytesPerLine;
  out_ += '{';
  ++level_;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (multiLine && i % BytesPerLine == 0)
      NewLine();
    out_ += Digits[bytes[i] >> 4];
    out_ += Digits[bytes[i] & 0xF];
  }
  --level_;
  out_ += '}';
}

void TextWriter::WriteCollection(const std::vector<TStoredItem>& items)
{
  out_ += '<';
  ++level_;
  const std::string property = properties_.back();
  for (std::size_t i = 0; i < items.size(); ++i) {
    properties_.back() = property + "[" + std::to_string(i) + "]";
    NewLine();
    out_ += "item";
    // As with objects, presence decides, so an index of 0 is written too.
    if (items[i].index)
      out_ += " [" + std::to_string(*items[i].index) + "]";
    out_ += '\n';
    // An item's properties stand one level deeper than its "item" and "end" lines.
    ++level_;
    WriteProperties(items[i].properties);
    --level_;
    Indent();
    // No line break follows, so that the last item closes as "end>".
    out_ += "end";
  }
  properties_.back() = property;
  --level_;
  out_ += '>';
}

void TextWriter::Fail(std::string_view what) const
{
  // The path runs from the outermost object inwards and then through the properties, as in
  // "Form1.Panel1.Width: Invalid property name".
  std::string where;
  for (const std::string& name : objects_)
    where += (where.empty() ? "" : ".") + name;
  for (const std::string& name : properties_)
    where += "." + name;
  throw EWriteError(where + ": " + std::string(what));
}

}

// An exact comparison: names are matched by case, and properties and children must stand in the
// same order. Comparing the counts first keeps the loop within both lists.
bool SameTree(const ObjectNode& a, const ObjectNode& b)
{
  if (a.kind != b.kind || a.name != b.name || a.className != b.className || a.index != b.index ||
      !SameProperties(a.properties, b.properties) || a.children.size() != b.children.size())
    return false;
  for (std::size_t i = 0; i < a.children.size(); ++i)
    if (!SameTree(a.children[i], b.children[i]))
      return false;
  return true;
}

std::string Write(const ObjectNode& root)
{
  // The temporary gives each call a fresh buffer and empty stacks.
  return TextWriter().Text(root);
}

std::string WriteValue(const TValue& value)
{
  return TextWriter().Text(value);
}

}
