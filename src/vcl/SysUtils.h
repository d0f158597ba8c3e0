#pragma once

#include <cstddef>
#include <exception>
#include <string>
#include <string_view>
#include <utility>

// The library's exception root: every error the layer or the components raise
// carries a message for the user.
class Exception : public std::exception {
public:
  explicit Exception(std::string message) : message_(std::move(message)) {}
  const std::string& Message() const { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }
  virtual std::string_view ClassName() const { return "Exception"; }

private:
  std::string message_;
};

#define VCL_EXCEPTION(Name, Base) \
  class Name : public Base { \
  public: \
    using Base::Base; \
    std::string_view ClassName() const override { return #Name; } \
  }

VCL_EXCEPTION(EInvalidCast, Exception);
VCL_EXCEPTION(EOutOfResources, Exception);
VCL_EXCEPTION(EConvertError, Exception);
VCL_EXCEPTION(EInvalidOperation, Exception);

std::string UpperCase(std::string_view s);
std::string LowerCase(std::string_view s);
// ASCII case-insensitive comparison, as the library compares names.
bool SameText(std::string_view a, std::string_view b);
std::string IntToStr(long long value);
bool IsValidIdent(std::string_view s);
// Rounds to the nearest integer, a half going to the even neighbour.
long long Round(long double value);

// Codes 128 to 159 read as Windows-1252, the 8-bit code page of stored
// definitions and rich text; all others are the same in Latin-1 and Unicode.
char32_t Cp1252ToUnicode(char32_t code);
void AppendUtf8(std::string& out, char32_t codePoint);
// Decodes the character that starts at `at` and moves `at` past it. Lenient,
// for text the program wrote itself: a stray continuation byte reads as '?',
// a truncated sequence as what it holds.
char32_t NextUtf8(std::string_view text, std::size_t& at);
// Strict: no overlong forms, no surrogates, nothing past U+10FFFF.
bool IsValidUtf8(std::string_view text);

// Character classes of the readers' ASCII syntaxes.
bool IsDigit(char c);
bool IsLetter(char c);
// The value of a hexadecimal digit, -1 for any other character.
int HexDigitValue(char c);
bool IsHighSurrogate(char32_t code);
bool IsLowSurrogate(char32_t code);

// Sets a flag for the lifetime of the scope.
class TFlagScope {
public:
  explicit TFlagScope(bool& flag) : flag_(flag), old_(std::exchange(flag, true)) {}
  ~TFlagScope() { flag_ = old_; }
  TFlagScope(const TFlagScope&) = delete;
  TFlagScope& operator=(const TFlagScope&) = delete;

private:
  bool& flag_;
  bool old_;
};

// Calls Begin now and End when the scope ends, however it ends, so that a
// paired count (alignment, updates) stays balanced. An End that fails while
// an exception unwinds leaves that first exception to be reported.
template <class T, void (T::*Begin)(), void (T::*End)()>
class TPairScope {
public:
  explicit TPairScope(T& object) : object_(object) { (object_.*Begin)(); }
  ~TPairScope() noexcept(false)
  {
    if (std::uncaught_exceptions() == unwinding_) {
      (object_.*End)();
      return;
    }
    try {
      (object_.*End)();
    } catch (...) {}
  }
  TPairScope(const TPairScope&) = delete;
  TPairScope& operator=(const TPairScope&) = delete;

private:
  T& object_;
  int unwinding_ = std::uncaught_exceptions();
};
