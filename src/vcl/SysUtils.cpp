/*
 * Folds case, classifies characters and converts between code points and UTF-8 by fixed ASCII
 * rules, so results do not depend on the locale. No state is kept between calls: a caller walks a
 * text by handing NextUtf8 the same position again and again. NextUtf8 decodes whatever bytes it
 * finds, while IsValidUtf8 measures sequence after sequence and stops at the first bad one, so
 * only the latter tells whether a text is well formed.
 */
#include "vcl/SysUtils.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Bytes from 0x80 up pass unchanged, so folding keeps UTF-8 sequences and the length of the text
// intact.
char AsciiUpper(char c)
{
  return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}
char AsciiLower(char c)
{
  return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}
// Counts the underscore as a letter, as identifiers need; IsLetter does not.
bool IsAlpha(char c)
{
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool IsAlnum(char c)
{
  return IsAlpha(c) || (c >= '0' && c <= '9');
}

// Indexed by code - 0x80: 0x85 finds entry 5, 0x2026. Codes the code page leaves unassigned, such
// as 0x81, stand for themselves.
constexpr std::array<char32_t, 32> Windows1252Controls = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020,
    0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D,
    0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}

std::string UpperCase(std::string_view s)
{
  std::string result(s);
  std::transform(result.begin(), result.end(), result.begin(), AsciiUpper);
  return result;
}

std::string LowerCase(std::string_view s)
{
  std::string result(s);
  std::transform(result.begin(), result.end(), result.begin(), AsciiLower);
  return result;
}

bool SameText(std::string_view a, std::string_view b)
{
  // The sizes are compared first because std::equal reads as many characters of b as a has.
  return a.size() == b.size() &&
      std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return AsciiUpper(x) == AsciiUpper(y); });
}

std::string IntToStr(long long value)
{
  return std::to_string(value);
}

bool IsValidIdent(std::string_view s)
{
  return !s.empty() && IsAlpha(s.front()) && std::all_of(s.begin() + 1, s.end(), IsAlnum);
}

char32_t Cp1252ToUnicode(char32_t code)
{
  return code >= 0x80 && code <= 0x9F ? Windows1252Controls[code - 0x80] : code;
}

// U+20AC takes the three-byte branch and gives 0xE2, 0x82, 0xAC. The code point is not checked, so
// surrogate pairs have to be joined before the call.
void AppendUtf8(std::string& out, char32_t codePoint)
{
  const auto byte = [&out](char32_t value) { out += static_cast<char>(value); };
  if (codePoint < 0x80) {
    byte(codePoint);
  } else if (codePoint < 0x800) {
    byte(0xC0 | (codePoint >> 6));
    byte(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    byte(0xE0 | (codePoint >> 12));
    byte(0x80 | ((codePoint >> 6) & 0x3F));
    byte(0x80 | (codePoint & 0x3F));
  } else {
    byte(0xF0 | (codePoint >> 18));
    byte(0x80 | ((codePoint >> 12) & 0x3F));
    byte(0x80 | ((codePoint >> 6) & 0x3F));
    byte(0x80 | (codePoint & 0x3F));
  }
}

char32_t NextUtf8(std::string_view text, std::size_t& at)
{
  const auto byte = static_cast<unsigned char>(text[at]);
  if (byte < 0x80) {
    ++at;
    return byte;
  }
  const int length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
  // The shift leaves the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07
  // for four.
  char32_t code = length == 1 ? U'?' : static_cast<char32_t>(byte & (0x7F >> length));
  for (int k = 1; k < length && at + static_cast<std::size_t>(k) < text.size(); ++k)
    code = (code << 6) | (static_cast<unsigned char>(text[at + static_cast<std::size_t>(k)]) & 0x3F);
  at += static_cast<std::size_t>(length);
  return code;
}

namespace {

// The length of the sequence a byte leads, 0 for a byte that leads none.
std::size_t Utf8LeadLength(unsigned char first)
{
  // 0xC0 and 0xC1 could lead only overlong forms of ASCII, and bytes above 0xF4 only codes past
  // U+10FFFF.
  if (first >= 0xC2 && first <= 0xDF)
    return 2;
  if (first >= 0xE0 && first <= 0xEF)
    return 3;
  if (first >= 0xF0 && first <= 0xF4)
    return 4;
  return 0;
}

// The length of the valid sequence at `at`, 0 where it is not one.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at)
{
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[at + k]); };
  const unsigned char first = byte(0);
  if (first < 0x80)
    return 1;
  const std::size_t length = Utf8LeadLength(first);
  // Has to come before the loop, which reads all the bytes the lead announces.
  if (length == 0 || at + length > text.size())
    return 0;
  for (std::size_t k = 1; k < length; ++k)
    if ((byte(k) & 0xC0) != 0x80)
      return 0;
  // The second byte's range rules out overlong forms, surrogates and codes past U+10FFFF.
  const unsigned char second = byte(1);
  // For example, 0xED 0xA0 would begin U+D800 and 0xF4 0x90 would begin U+110000.
  if ((first == 0xE0 && second < 0xA0) || (first == 0xED && second > 0x9F) || (first == 0xF0 && second < 0x90) ||
      (first == 0xF4 && second > 0x8F))
    return 0;
  return length;
}

}

bool IsValidUtf8(std::string_view text)
{
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = Utf8SequenceLength(text, at);
    if (length == 0)
      return false;
    at += length;
  }
  return true;
}

bool IsDigit(char c)
{
  return c >= '0' && c <= '9';
}
bool IsLetter(char c)
{
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

int HexDigitValue(char c)
{
  if (IsDigit(c))
    return c - '0';
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  return -1;
}

bool IsHighSurrogate(char32_t code)
{
  return code >= 0xD800 && code <= 0xDBFF;
}
bool IsLowSurrogate(char32_t code)
{
  return code >= 0xDC00 && code <= 0xDFFF;
}

// The program never leaves the default rounding mode, round-to-nearest-even.
long long Round(long double value)
{
  return std::llrint(value);
}
