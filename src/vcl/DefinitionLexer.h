#pragma once

// The stored definition's text syntax as tokens. Private to the parser.

#include "vcl/TypInfo.h"

#include <string>
#include <string_view>
#include <vector>

namespace Definition {

enum class TokenKind { Ident, Integer, Float, String, Binary, Symbol, End };

struct Token {
  TokenKind kind = TokenKind::End;
  int line = 1;
  std::string text; // identifier, symbol, number as written, or string value
  long long integer = 0;
  long double number = 0;
  TValue::FloatType floatType = TValue::FloatType::Extended;
  std::vector<unsigned char> bytes;
};

struct SyntaxError {
  int line;
  std::string message;
};

// What the parser needs to print a token in a message.
std::string Describe(const Token& token);

class Lexer {
public:
  // Raw bytes outside ASCII are UTF-8 where the text says so (a byte-order
  // mark) or is valid UTF-8 throughout, and the 8-bit code page otherwise.
  explicit Lexer(std::string_view text);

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
  static bool ReadBelowNormal(std::string_view literal, long double& number);
  bool ReadFloatType(Token& token);
  void ReadString(Token& token);
  void ReadQuoted(std::string& out);
  char32_t ReadCodeUnit();
  void ReadBinary(Token& token);

  std::string_view text_;
  bool utf8_;
  bool marked_utf8_ = false;
  std::size_t pos_ = 0;
  int line_ = 1;
};

}
