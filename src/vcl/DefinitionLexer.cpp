// The stored definition's text syntax: its tokens.

#include "vcl/DefinitionLexer.h"

#include "vcl/SysUtils.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace Definition {

namespace {

bool IsIdentStart(char c)
{
  return IsLetter(c) || c == '_';
}
// Digits count only after the first character, and the dot is left out on purpose: ReadIdent
// decides about dots by looking one character further.
bool IsIdentChar(char c)
{
  return IsIdentStart(c) || IsDigit(c);
}
bool IsBlank(char c)
{
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
// The NUL that Peek gives past the end is not in the set, since the view stops before the
// literal's terminator. A stray NUL byte in the input therefore ends up as an unexpected
// character.
bool IsSymbol(char c)
{
  return std::string_view("=:[](),+<>").find(c) != std::string_view::npos;
}

// Messages must stay printable whatever bytes the input holds.
std::string DescribeChar(char c)
{
  // A space is shown as #32, because between quotes it would be hard to see.
  if (c > ' ' && c < 0x7F)
    return std::string("'") + c + "'";
  std::string code = "#";
  code += std::to_string(static_cast<unsigned char>(c));
  return code;
}

} // namespace

std::string Describe(const Token& token)
{
  switch (token.kind) {
  case TokenKind::End: return "end of text";
  case TokenKind::String: return "a string";
  case TokenKind::Binary: return "binary data";
  default: return "'" + token.text + "'";
  }
}

// The text is only viewed, so its buffer must outlive the lexer. UTF-8 validity is settled once
// for the whole text: without a mark, one bad byte anywhere makes every non-ASCII byte in quoted
// strings read as Windows-1252.
Lexer::Lexer(std::string_view text) : text_(text), utf8_(IsValidUtf8(text))
{
  if (text_.starts_with("\xEF\xBB\xBF")) {
    pos_ = 3;
    marked_utf8_ = true;
  }
}

// Numbers are tried before symbols because '+' can start either: "+5" is one number, while the '+'
// between two strings is a symbol. At the end the default token, of kind End, is returned, however
// often Next is called.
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

// A sign belongs to a number only when a digit or '$' follows directly, so "-$10" is a number and
// "+ 5" starts with a symbol.
bool Lexer::AtNumber() const
{
  const auto start = [](char c) { return IsDigit(c) || c == '$'; };
  return start(Peek()) || ((Peek() == '-' || Peek() == '+') && start(Peek(1)));
}

// Only the line feed counts, so a CR LF pair advances the line once.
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
  // A dot is taken only before a letter or underscore: "Font.Name" is one token, but "Font.1"
  // stops after "Font" and the dot then fails in Next.
  while (IsIdentChar(Peek()) || (Peek() == '.' && IsIdentStart(Peek(1))))
    ++pos_;
  token.kind = TokenKind::Ident;
  token.text = text_.substr(start, pos_ - start);
}

// The extent of the number is found first and converted afterwards. For "-1.5e3s" the token's text
// keeps everything, while the part to convert ends before the 's'.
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
    // An 'e' is an exponent only if digits follow, with or without a sign. In "1e" it stays unread
    // and the check for trailing characters below refuses the number.
    const bool signedExponent = (Peek(1) == '+' || Peek(1) == '-') && IsDigit(Peek(2));
    if ((Peek() == 'E' || Peek() == 'e') && (IsDigit(Peek(1)) || signedExponent)) {
      pos_ += signedExponent ? 2 : 1;
      SkipDigits();
      isFloat = true;
    }
  }
  token.text = text_.substr(start, pos_ - start);
  // Taken before ReadFloatType, which moves past the type letter that from_chars must not see.
  const std::size_t literalEnd = pos_;
  // A type letter makes a float even of whole digits, so "5d" is a Float token and not an Integer.
  if (!hex && ReadFloatType(token))
    isFloat = true;
  if (IsIdentChar(Peek()) || Peek() == '.')
    Fail("Invalid number '" + token.text + "' followed by " + DescribeChar(Peek()));
  if (hex) {
    ReadHex(token, text_.substr(unsignedStart + 1, pos_ - unsignedStart - 1), negative);
    return;
  }
  // from_chars takes a minus sign but no plus sign.
  const std::size_t literalStart = negative ? start : unsignedStart;
  ReadDecimal(token, text_.substr(literalStart, literalEnd - literalStart), isFloat);
}

// A letter after a number says how the library stored the float: single,
// currency (written times 10000) or date.
bool Lexer::ReadFloatType(Token& token)
{
  // Setting bit 0x20 folds the letter to lower case: 'S' (0x53) becomes 's' (0x73). The cast below
  // relies on the enumerators having these letters as their values.
  const char letter = static_cast<char>(Peek() | 0x20);
  if ((letter != 's' && letter != 'c' && letter != 'd') || IsIdentChar(Peek(1)))
    return false;
  token.floatType = static_cast<TValue::FloatType>(letter);
  token.text += Peek();
  ++pos_;
  return true;
}

// Up to 64 bits, as the library writes colours and masks: values beyond the
// signed range wrap the way its Int64 literals do.
void Lexer::ReadHex(Token& token, std::string_view digits, bool negative)
{
  // Sixteen digits fill 64 bits exactly, so the loop below cannot overflow. Leading zeros count
  // towards the limit.
  if (digits.empty() || digits.size() > 16)
    Fail("Invalid number '" + token.text + "'");
  std::uint64_t value = 0;
  for (char c : digits)
    value = value * 16 + static_cast<std::uint64_t>(HexDigitValue(c));
  token.kind = TokenKind::Integer;
  // Negation is done unsigned, where wrapping is defined: -$10 gives -16, and $FFFFFFFFFFFFFFFF
  // gives -1.
  token.integer = static_cast<long long>(negative ? ~value + 1 : value);
}

// The minus sign is part of the literal, so -9223372036854775808 fits although its digits alone
// would be out of range.
void Lexer::ReadDecimal(Token& token, std::string_view literal, bool isFloat)
{
  const char* first = literal.data();
  const char* last = first + literal.size();
  std::from_chars_result result{};
  if (isFloat) {
    token.kind = TokenKind::Float;
    result = std::from_chars(first, last, token.number);
    // from_chars reports too large and too small alike. The second reading tells them apart:
    // 1e-99999 becomes zero and is accepted, 1e99999 becomes infinite and falls through to the
    // error.
    if (result.ec == std::errc::result_out_of_range && ReadBelowNormal(literal, token.number))
      return;
  } else {
    token.kind = TokenKind::Integer;
    result = std::from_chars(first, last, token.integer);
  }
  if (result.ec != std::errc() || result.ptr != last)
    Fail("Number out of range '" + token.text + "'");
}

// A float too small for a normal number is out of range to from_chars; it
// reads as the nearest the type holds, as the library reads it. Parsed in
// the C locale whatever the program's.
bool Lexer::ReadBelowNormal(std::string_view literal, long double& number)
{
  // Created on the first call and kept for the life of the program.
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t{});
  // strtold_l needs a terminating NUL, which a view into the text does not have.
  const std::string text(literal);
  char* end = nullptr;
  const long double read = strtold_l(text.c_str(), &end, cLocale);
  if (end != text.c_str() + text.size() || std::isinf(read))
    return false;
  number = read;
  return true;
}

// Adjacent pieces ('a'#13#10'b') make one string.
void Lexer::ReadString(Token& token)
{
  token.kind = TokenKind::String;
  // No blanks are skipped between pieces, so a space ends the token and the parser then needs a
  // '+' to go on.
  while (Peek() == '\'' || Peek() == '#') {
    if (Peek() == '\'')
      ReadQuoted(token.text);
    else
      AppendUtf8(token.text, Cp1252ToUnicode(ReadCodeUnit()));
  }
}

void Lexer::ReadQuoted(std::string& out)
{
  ++pos_;
  // Earlier pieces may already be in the output, including surrogate halves from # codes that are
  // not valid UTF-8. The check at the end must cover this piece alone.
  const std::size_t start = out.size();
  for (;;) {
    if (AtEnd() || Peek() == '\n' || Peek() == '\r')
      Fail("Unterminated string");
    const char c = text_[pos_++];
    // A doubled quote stands for one: 'it''s' gives it's.
    if (c == '\'') {
      if (Peek() != '\'')
        break;
      ++pos_;
    }
    if (static_cast<unsigned char>(c) < 0x80 || utf8_ || marked_utf8_)
      out += c;
    else
      AppendUtf8(out, Cp1252ToUnicode(static_cast<unsigned char>(c)));
  }
  if (marked_utf8_ && !utf8_ && !IsValidUtf8(std::string_view(out).substr(start)))
    Fail("Invalid UTF-8 in a string of a text marked as UTF-8");
}

// Surrogate codes pass here and are paired by the parser. The limit is tested after each digit,
// which keeps the multiplication far from overflowing.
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

// Blanks and line breaks may stand anywhere, even between the two digits of a byte. A `high` of -1
// means no digit is pending, so {4A 4} fails at the brace and {} gives no bytes.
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

}
