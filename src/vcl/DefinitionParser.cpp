// The stored definition's text syntax: a lexer and a recursive parser.

#include "vcl/Definition.h"

#include "vcl/SysUtils.h"

#include <charconv>
#include <cstdint>

namespace Definition {

namespace {

// Deeper definitions are certainly corrupt, and the reader recurses per level.
constexpr int MaxNestingDepth = 64;

enum class TokenKind { Ident, Integer, Float, String, Binary, Symbol, End };

struct Token {
  TokenKind kind = TokenKind::End;
  int line = 1;
  std::string text; // identifier, symbol, number as written, or string value
  long long integer = 0;
  long double number = 0;
  std::vector<unsigned char> bytes;
};

struct SyntaxError {
  int line;
  std::string message;
};

bool IsIdentStart(char c)
{
  return IsLetter(c) || c == '_';
}
bool IsIdentChar(char c)
{
  return IsIdentStart(c) || IsDigit(c);
}
bool IsBlank(char c)
{
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
bool IsSymbol(char c)
{
  return std::string_view("=:[](),+<>").find(c) != std::string_view::npos;
}

// Messages must stay printable whatever bytes the input holds.
std::string DescribeChar(char c)
{
  if (c > ' ' && c < 0x7F)
    return std::string("'") + c + "'";
  std::string code = "#";
  code += std::to_string(static_cast<unsigned char>(c));
  return code;
}

std::string Describe(const Token& token)
{
  switch (token.kind) {
  case TokenKind::End: return "end of text";
  case TokenKind::String: return "a string";
  case TokenKind::Binary: return "binary data";
  default: return "'" + token.text + "'";
  }
}

class Lexer {
public:
  explicit Lexer(std::string_view text) : text_(text)
  {
    if (text_.starts_with("\xEF\xBB\xBF"))
      pos_ = 3;
  }

  Token Next();

private:
  bool AtEnd() const { return pos_ >= text_.size(); }
  char Peek(std::size_t ahead = 0) const { return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0'; }
  [[noreturn]] void Fail(std::string message) const { throw SyntaxError{line_, std::move(message)}; }
  bool AtNumber() const;
  void SkipBlanks();
  void SkipDigits();
  void ReadIdent(Token& token);
  void ReadNumber(Token& token);
  void ReadHex(Token& token, std::string_view digits, bool negative);
  void ReadDecimal(Token& token, std::string_view literal, bool isFloat);
  void ReadString(Token& token);
  void ReadQuoted(std::string& out);
  char32_t ReadCharCode();
  char32_t ReadCodeUnit();
  void ReadBinary(Token& token);

  std::string_view text_;
  std::size_t pos_ = 0;
  int line_ = 1;
};

Token Lexer::Next()
{
  SkipBlanks();
  Token token;
  token.line = line_;
  if (AtEnd())
    return token;
  const char c = Peek();
  if (IsIdentStart(c)) {
    ReadIdent(token);
  } else if (AtNumber()) {
    ReadNumber(token);
  } else if (c == '\'' || c == '#') {
    ReadString(token);
  } else if (c == '{') {
    ReadBinary(token);
  } else if (IsSymbol(c)) {
    token.kind = TokenKind::Symbol;
    token.text = c;
    ++pos_;
  } else {
    Fail("Unexpected character " + DescribeChar(c));
  }
  return token;
}

bool Lexer::AtNumber() const
{
  const auto start = [](char c) { return IsDigit(c) || c == '$'; };
  return start(Peek()) || ((Peek() == '-' || Peek() == '+') && start(Peek(1)));
}

void Lexer::SkipBlanks()
{
  for (; !AtEnd() && IsBlank(Peek()); ++pos_)
    if (Peek() == '\n')
      ++line_;
}

void Lexer::SkipDigits()
{
  while (IsDigit(Peek()))
    ++pos_;
}

void Lexer::ReadIdent(Token& token)
{
  const std::size_t start = pos_;
  while (IsIdentChar(Peek()) || (Peek() == '.' && IsIdentStart(Peek(1))))
    ++pos_;
  token.kind = TokenKind::Ident;
  token.text = text_.substr(start, pos_ - start);
}

void Lexer::ReadNumber(Token& token)
{
  const std::size_t start = pos_;
  const bool negative = Peek() == '-';
  if (Peek() == '-' || Peek() == '+')
    ++pos_;
  const std::size_t unsignedStart = pos_;
  const bool hex = Peek() == '$';
  bool isFloat = false;
  if (hex) {
    ++pos_;
    while (HexDigitValue(Peek()) >= 0)
      ++pos_;
  } else {
    SkipDigits();
    if (Peek() == '.' && IsDigit(Peek(1))) {
      ++pos_;
      SkipDigits();
      isFloat = true;
    }
    const bool signedExponent = (Peek(1) == '+' || Peek(1) == '-') && IsDigit(Peek(2));
    if ((Peek() == 'E' || Peek() == 'e') && (IsDigit(Peek(1)) || signedExponent)) {
      pos_ += signedExponent ? 2 : 1;
      SkipDigits();
      isFloat = true;
    }
  }
  token.text = text_.substr(start, pos_ - start);
  if (IsIdentChar(Peek()) || Peek() == '.')
    Fail("Invalid number '" + token.text + "' followed by " + DescribeChar(Peek()));
  if (hex) {
    ReadHex(token, text_.substr(unsignedStart + 1, pos_ - unsignedStart - 1), negative);
    return;
  }
  // from_chars takes a minus sign but no plus sign.
  const std::size_t literalStart = negative ? start : unsignedStart;
  ReadDecimal(token, text_.substr(literalStart, pos_ - literalStart), isFloat);
}

// Up to 64 bits, as the library writes colours and masks: values beyond the
// signed range wrap the way its Int64 literals do.
void Lexer::ReadHex(Token& token, std::string_view digits, bool negative)
{
  if (digits.empty() || digits.size() > 16)
    Fail("Invalid number '" + token.text + "'");
  std::uint64_t value = 0;
  for (char c : digits)
    value = value * 16 + static_cast<std::uint64_t>(HexDigitValue(c));
  token.kind = TokenKind::Integer;
  token.integer = static_cast<long long>(negative ? ~value + 1 : value);
}

void Lexer::ReadDecimal(Token& token, std::string_view literal, bool isFloat)
{
  const char* first = literal.data();
  const char* last = first + literal.size();
  std::from_chars_result result{};
  if (isFloat) {
    token.kind = TokenKind::Float;
    result = std::from_chars(first, last, token.number);
  } else {
    token.kind = TokenKind::Integer;
    result = std::from_chars(first, last, token.integer);
  }
  if (result.ec != std::errc() || result.ptr != last)
    Fail("Number out of range '" + token.text + "'");
}

// Adjacent pieces ('a'#13#10'b') make one string.
void Lexer::ReadString(Token& token)
{
  token.kind = TokenKind::String;
  while (Peek() == '\'' || Peek() == '#') {
    if (Peek() == '\'')
      ReadQuoted(token.text);
    else
      AppendUtf8(token.text, Cp1252ToUnicode(ReadCharCode()));
  }
}

void Lexer::ReadQuoted(std::string& out)
{
  ++pos_;
  for (;;) {
    if (AtEnd() || Peek() == '\n' || Peek() == '\r')
      Fail("Unterminated string");
    const char c = text_[pos_++];
    if (c == '\'') {
      if (Peek() != '\'')
        return;
      ++pos_;
    }
    out += c;
  }
}

// Characters beyond the basic plane arrive as UTF-16 surrogate pairs.
char32_t Lexer::ReadCharCode()
{
  const char32_t code = ReadCodeUnit();
  if (IsLowSurrogate(code))
    Fail("Unpaired surrogate #" + std::to_string(code));
  if (!IsHighSurrogate(code))
    return code;
  const char32_t low = Peek() == '#' ? ReadCodeUnit() : 0;
  if (!IsLowSurrogate(low))
    Fail("Unpaired surrogate #" + std::to_string(code));
  return 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
}

char32_t Lexer::ReadCodeUnit()
{
  ++pos_;
  if (!IsDigit(Peek()))
    Fail("Character code expected after '#'");
  char32_t code = 0;
  for (; IsDigit(Peek()); ++pos_) {
    code = code * 10 + static_cast<char32_t>(Peek() - '0');
    if (code > 0x10FFFF)
      Fail("Character code out of range");
  }
  return code;
}

void Lexer::ReadBinary(Token& token)
{
  token.kind = TokenKind::Binary;
  ++pos_;
  int high = -1;
  for (;;) {
    if (AtEnd())
      Fail("Bad binary data: '}' expected, found end of text");
    const char c = text_[pos_++];
    if (c == '}')
      break;
    if (c == '\n')
      ++line_;
    if (IsBlank(c))
      continue;
    const int digit = HexDigitValue(c);
    if (digit < 0)
      Fail("Bad binary data: hex digit expected, found " + DescribeChar(c));
    if (high < 0) {
      high = digit;
    } else {
      token.bytes.push_back(static_cast<unsigned char>(high * 16 + digit));
      high = -1;
    }
  }
  if (high >= 0)
    Fail("Bad binary data: odd number of hex digits");
}

class Parser {
public:
  explicit Parser(std::string_view text) : lexer_(text) { Advance(); }

  ObjectNode ParseDefinition();

private:
  ObjectNode ParseObject(int depth);
  void ParseHeader(ObjectNode& node);
  PropertyNode ParseProperty();
  TValue ParseValue();
  std::string ParseString();
  TValue ParseSet();
  TValue ParseList();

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
};

ObjectNode Parser::ParseDefinition()
{
  ObjectNode root = ParseObject(1);
  if (current_.kind != TokenKind::End)
    Unexpected("End of text");
  return root;
}

ObjectNode Parser::ParseObject(int depth)
{
  ObjectNode node;
  node.line = current_.line;
  ParseHeader(node);
  path_.push_back(node.name);
  if (depth > MaxNestingDepth)
    Fail(node.line, "Objects nested deeper than " + std::to_string(MaxNestingDepth) + " levels");
  while (current_.kind == TokenKind::Ident && !AtObject() && !IsKeyword("end"))
    node.properties.push_back(ParseProperty());
  while (AtObject())
    node.children.push_back(ParseObject(depth + 1));
  if (current_.kind == TokenKind::End)
    Fail(node.line, "Unterminated object: 'end' expected, found end of text");
  if (!IsKeyword("end"))
    Unexpected("'end'");
  path_.pop_back();
  Advance();
  return node;
}

void Parser::ParseHeader(ObjectNode& node)
{
  if (IsKeyword("inherited") || IsKeyword("inline"))
    Fail(current_.line, "'" + current_.text + "' is not supported, only 'object'");
  if (!IsKeyword("object"))
    Unexpected("'object'");
  Advance();
  node.name = ExpectIdent("Component name");
  Expect(':');
  node.className = ExpectIdent("Class name");
}

PropertyNode Parser::ParseProperty()
{
  PropertyNode property;
  property.name = current_.text;
  property.line = current_.line;
  property_ = property.name;
  Advance();
  Expect('=');
  property.value = ParseValue();
  property_.clear();
  return property;
}

TValue Parser::ParseValue()
{
  if (IsSymbol('['))
    return ParseSet();
  if (IsSymbol('('))
    return ParseList();
  if (IsSymbol('<'))
    Fail(current_.line, "Collections are not supported");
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
  std::string text = std::move(current_.text);
  Advance();
  while (IsSymbol('+')) {
    Advance();
    if (current_.kind != TokenKind::String)
      Unexpected("String after '+'");
    text += current_.text;
    Advance();
  }
  return text;
}

TValue Parser::ParseSet()
{
  TValue value;
  value.kind = TValue::Kind::Set;
  Advance();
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
  TValue value;
  value.kind = TValue::Kind::List;
  Advance();
  while (!IsSymbol(')')) {
    if (current_.kind != TokenKind::String)
      Unexpected("String or ')'");
    TValue line;
    line.kind = TValue::Kind::String;
    line.text = ParseString();
    value.list.push_back(std::move(line));
  }
  Advance();
  return value;
}

void Parser::Advance()
{
  try {
    current_ = lexer_.Next();
  } catch (const SyntaxError& error) {
    Fail(error.line, error.message);
  }
}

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
  std::string path;
  for (const std::string& name : path_)
    path += (path.empty() ? "" : ".") + name;
  throw EReadError(Location{line, path, property_}.Message(what));
}

void Parser::Unexpected(std::string_view expected) const
{
  Fail(current_.line, std::string(expected) + " expected, found " + Describe(current_));
}

} // namespace

ObjectNode Parse(std::string_view data)
{
  if (IsBinary(data))
    return ParseBinary(data);
  return Parser(data).ParseDefinition();
}

}
