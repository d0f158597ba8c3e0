// The stored definition's text syntax: a recursive parser over its tokens.

#include "vcl/Definition.h"
#include "vcl/DefinitionLexer.h"

#include "vcl/SysUtils.h"

#include <optional>
#include <utility>

namespace Definition {

namespace {

// Deeper definitions are certainly corrupt, and the reader recurses per level.
constexpr int MaxNestingDepth = 64;

// The surrogate whose three bytes start at `at`: a high one where the
// second byte is from A0, a low one from B0.
std::optional<char32_t> SurrogateAt(const std::string& text, std::size_t at, unsigned char second)
{
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[at + k]); };
  // The length is tested first, since `byte` reads without a check of its own.
  if (at + 3 > text.size() || byte(0) != 0xED || byte(1) < second || byte(1) > second + 0x0F)
    return std::nullopt;
  // The bytes ED A0 80 give 0xD000 + (0x20 << 6) + 0 = 0xD800, the first high surrogate.
  return 0xD000 + (static_cast<char32_t>(byte(1) & 0x3F) << 6) + (byte(2) & 0x3F);
}

// Works with one token of lookahead: a Parse method starts with current_ on its first token and
// leaves it on the one after its last. The path and property serve only error messages, and are
// left as they stand when an error is thrown.
class Parser {
public:
  explicit Parser(std::string_view text) : lexer_(text) { Advance(); }

  ObjectNode ParseDefinition();

private:
  ObjectNode ParseObject();
  void ParseHeader(ObjectNode& node);
  std::optional<long long> ParseIndex();
  std::vector<PropertyNode> ParseProperties(const std::string& prefix);
  PropertyNode ParseProperty();
  TValue ParseValue();
  std::string ParseString();
  std::string JoinSurrogates(const std::string& text, int line) const;
  TValue ParseSet();
  TValue ParseList();
  TValue ParseCollection();
  TStoredItem ParseItem(std::size_t position);
  void Nest(int line);

  void Advance();
  bool IsKeyword(std::string_view word) const;
  bool AtObject() const;
  bool IsSymbol(char symbol) const;
  void Expect(char symbol);
  std::string ExpectIdent(std::string_view what);
  [[noreturn]] void Fail(int line, std::string_view what) const;
  [[noreturn]] void Unexpected(std::string_view expected) const;

  Lexer lexer_;
  Token current_;
  std::vector<std::string> path_;
  std::string property_;
  // Counts objects, lists and collections together, so a list within the tenth nested object is at
  // level 11.
  int depth_ = 0;
};

// Objects, lists and collections each recurse a level.
class Nesting {
public:
  // The guard must be a named local that lives as long as the level does. A copy would count the
  // level down twice, hence the deleted copy operations.
  explicit Nesting(int& depth) : depth_(depth) { ++depth_; }
  ~Nesting() { --depth_; }
  Nesting(const Nesting&) = delete;
  Nesting& operator=(const Nesting&) = delete;

private:
  int& depth_;
};

// A definition holds exactly one root object; a second one after its 'end' is refused.
ObjectNode Parser::ParseDefinition()
{
  ObjectNode root = ParseObject();
  if (current_.kind != TokenKind::End)
    Unexpected("End of text");
  return root;
}

ObjectNode Parser::ParseObject()
{
  const Nesting nesting(depth_);
  ObjectNode node;
  node.line = current_.line;
  ParseHeader(node);
  path_.push_back(node.name.empty() ? node.className : node.name);
  // Checked once the name is on the path, so that the message includes the object that is too
  // deep.
  Nest(node.line);
  // Properties come before children. One that follows a child's 'end' is not read as a property
  // and fails below, where 'end' is expected.
  node.properties = ParseProperties("");
  while (AtObject())
    node.children.push_back(ParseObject());
  // Reported at the line where the object starts, as the end of the text would not tell which
  // object was left open.
  if (current_.kind == TokenKind::End)
    Fail(node.line, "Unterminated object: 'end' expected, found end of text");
  if (!IsKeyword("end"))
    Unexpected("'end'");
  // Popped before advancing, so that a bad token after 'end' is reported under the parent.
  path_.pop_back();
  Advance();
  return node;
}

// Expects the level to be counted already by a Nesting guard: 64 passes and 65 fails.
void Parser::Nest(int line)
{
  if (depth_ > MaxNestingDepth)
    Fail(line, "Nested deeper than " + std::to_string(MaxNestingDepth) + " levels");
}

// "object Name: TClass [2]"; the name may be left out.
void Parser::ParseHeader(ObjectNode& node)
{
  if (IsKeyword("inherited"))
    node.kind = ObjectKind::Inherited;
  else if (IsKeyword("inline"))
    node.kind = ObjectKind::Inline;
  else if (!IsKeyword("object"))
    Unexpected("'object'");
  Advance();
  // Whether this is the name or the class is known only once a ':' is seen or not: "object
  // TButton" gives a class and no name.
  const std::string first = ExpectIdent("Component name");
  if (IsSymbol(':')) {
    Advance();
    node.name = first;
    node.className = ExpectIdent("Class name");
  } else {
    node.className = first;
  }
  node.index = ParseIndex();
}

// Without a '[' nothing is consumed. A negative index such as [-1] is accepted, since the lexer
// makes the sign part of the integer.
std::optional<long long> Parser::ParseIndex()
{
  if (!IsSymbol('['))
    return std::nullopt;
  Advance();
  if (current_.kind != TokenKind::Integer)
    Unexpected("Index");
  const long long index = current_.integer;
  Advance();
  Expect(']');
  return index;
}

// Up to the object's first child or its 'end'; `prefix` names the
// collection item that holds them, for messages.
std::vector<PropertyNode> Parser::ParseProperties(const std::string& prefix)
{
  std::vector<PropertyNode> properties;
  // The keywords end the list, so a property cannot be called "object", "inherited", "inline" or
  // "end".
  while (current_.kind == TokenKind::Ident && !AtObject() && !IsKeyword("end")) {
    // The enclosing property is put back afterwards, because a collection's items come through
    // here again while their own property is still being read.
    const std::string outer = std::exchange(property_, prefix + current_.text);
    properties.push_back(ParseProperty());
    property_ = outer;
  }
  return properties;
}

// Relies on ParseProperties having seen an identifier. The name is copied before Advance replaces
// the token, and a dotted name arrives as one token.
PropertyNode Parser::ParseProperty()
{
  PropertyNode property;
  property.name = current_.text;
  property.line = current_.line;
  Advance();
  Expect('=');
  property.value = ParseValue();
  return property;
}

TValue Parser::ParseValue()
{
  // The bracketed forms consume their own closing symbol, and ParseString moves past its last
  // piece, so these return directly. The single-token values share the Advance at the end.
  if (IsSymbol('['))
    return ParseSet();
  if (IsSymbol('('))
    return ParseList();
  if (IsSymbol('<'))
    return ParseCollection();
  TValue value;
  switch (current_.kind) {
  case TokenKind::String:
    value.kind = TValue::Kind::String;
    value.text = ParseString();
    return value;
  case TokenKind::Integer:
    value.kind = TValue::Kind::Integer;
    value.integer = current_.integer;
    break;
  case TokenKind::Float:
    value.kind = TValue::Kind::Float;
    value.number = current_.number;
    value.floatType = current_.floatType;
    break;
  case TokenKind::Ident:
    value.kind = TValue::Kind::Ident;
    value.text = current_.text;
    break;
  case TokenKind::Binary:
    value.kind = TValue::Kind::Binary;
    value.bytes = std::move(current_.bytes);
    break;
  case TokenKind::Symbol:
  case TokenKind::End: Unexpected("Value");
  }
  Advance();
  return value;
}

// Pieces joined with '+' may stand on separate lines.
std::string Parser::ParseString()
{
  // Kept because the current token lies beyond the string by the time a bad surrogate is found.
  const int line = current_.line;
  std::string text = std::move(current_.text);
  Advance();
  while (IsSymbol('+')) {
    Advance();
    if (current_.kind != TokenKind::String)
      Unexpected("String after '+'");
    text += current_.text;
    Advance();
  }
  // Done after all pieces are joined, so that halves on both sides of a '+' lie next to each
  // other.
  return JoinSurrogates(text, line);
}

// The halves of a character beyond the basic plane come as separate #
// codes, which a writer may put on either side of a '+'; the lexer keeps
// each half as the three bytes it would be, and here they are paired.
std::string Parser::JoinSurrogates(const std::string& text, int line) const
{
  std::string joined;
  for (std::size_t at = 0; at < text.size();) {
    const auto high = SurrogateAt(text, at, 0xA0);
    // Looked for after a high half, or right here if there is none, so that a low half standing
    // alone is caught too. Ordinary text is not mistaken for either: in valid UTF-8 the byte after
    // ED is at most 9F.
    const auto low = SurrogateAt(text, high ? at + 3 : at, 0xB0);
    if (!high && !low) {
      joined += text[at++];
      continue;
    }
    if (!high || !low)
      Fail(line, "Unpaired surrogate #" + std::to_string(high ? *high : *low));
    // For #55357#56832, that is D83D and DE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. Each half
    // took three bytes, hence the step of six.
    AppendUtf8(joined, 0x10000 + ((*high - 0xD800) << 10) + (*low - 0xDC00));
    at += 6;
  }
  return joined;
}

TValue Parser::ParseSet()
{
  TValue value;
  value.kind = TValue::Kind::Set;
  Advance();
  // The empty set is handled apart because a member is required after every comma: "[a,]" is
  // refused. Members keep their order and duplicates are not removed.
  if (IsSymbol(']')) {
    Advance();
    return value;
  }
  for (;;) {
    value.items.push_back(ExpectIdent("Set member"));
    if (IsSymbol(']')) {
      Advance();
      return value;
    }
    if (!IsSymbol(','))
      Unexpected("',' or ']'");
    Advance();
  }
}

TValue Parser::ParseList()
{
  const Nesting nesting(depth_);
  Nest(current_.line);
  TValue value;
  value.kind = TValue::Kind::List;
  Advance();
  // Values follow one another without separators, as in (1 2 'a'). The test for the end of text
  // names the missing ')' where ParseValue would ask for a value.
  while (!IsSymbol(')')) {
    if (current_.kind == TokenKind::End)
      Unexpected("')'");
    value.list.push_back(ParseValue());
  }
  Advance();
  return value;
}

// "< item ... end item [1] ... end >", or "<>" when empty.
TValue Parser::ParseCollection()
{
  const Nesting nesting(depth_);
  Nest(current_.line);
  TValue value;
  value.kind = TValue::Kind::Collection;
  Advance();
  // The size before the item is added is its position, starting from 0.
  while (IsKeyword("item"))
    value.collection.push_back(ParseItem(value.collection.size()));
  if (!IsSymbol('>'))
    Unexpected("'item' or '>'");
  Advance();
  return value;
}

// The position only names the item in messages; an index written in brackets is stored separately
// and may differ from it.
TStoredItem Parser::ParseItem(std::size_t position)
{
  TStoredItem item;
  item.line = current_.line;
  Advance();
  item.index = ParseIndex();
  // For the second item of Columns this gives "Columns[1]", and a property in it is then reported
  // as "Columns[1].Width".
  const std::string outer = std::exchange(property_, property_ + "[" + std::to_string(position) + "]");
  item.properties = ParseProperties(property_ + ".");
  if (!IsKeyword("end"))
    Unexpected("'end'");
  // Restored before advancing, so that an error in the next token is reported under the collection
  // and not under this item.
  property_ = outer;
  Advance();
  return item;
}

// The lexer knows only the line of an error. Its exception is turned into an EReadError here, with
// the object path and property added.
void Parser::Advance()
{
  try {
    current_ = lexer_.Next();
  } catch (const SyntaxError& error) {
    Fail(error.line, error.message);
  }
}

// Keywords are ordinary identifiers to the lexer. Testing the kind keeps a string 'end' from
// closing an object.
bool Parser::IsKeyword(std::string_view word) const
{
  return current_.kind == TokenKind::Ident && SameText(current_.text, word);
}

bool Parser::AtObject() const
{
  return IsKeyword("object") || IsKeyword("inherited") || IsKeyword("inline");
}

bool Parser::IsSymbol(char symbol) const
{
  return current_.kind == TokenKind::Symbol && current_.text[0] == symbol;
}

void Parser::Expect(char symbol)
{
  if (!IsSymbol(symbol))
    Unexpected(std::string("'") + symbol + "'");
  Advance();
}

// Keywords are accepted too, as only the kind of token is tested.
std::string Parser::ExpectIdent(std::string_view what)
{
  if (current_.kind != TokenKind::Ident)
    Unexpected(what);
  std::string ident = current_.text;
  Advance();
  return ident;
}

void Parser::Fail(int line, std::string_view what) const
{
  // The names run from the root inwards, as in "Form1.Panel1".
  std::string path;
  for (const std::string& name : path_)
    path += (path.empty() ? "" : ".") + name;
  throw EReadError(Location{line, path, property_}.Message(what));
}

// Describes the current token, so a caller must not have moved its text away before coming here.
void Parser::Unexpected(std::string_view expected) const
{
  Fail(current_.line, std::string(expected) + " expected, found " + Describe(current_));
}

} // namespace

// The binary signatures are tested first; whatever does not start with one is parsed as text. Both
// readers return the same kind of tree.
ObjectNode Parse(std::string_view data)
{
  if (IsBinary(data))
    return ParseBinary(data);
  return Parser(data).ParseDefinition();
}

}
