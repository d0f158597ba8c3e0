// Colours: their names, and the desktop's values of the system colours.

#include "vcl/Graphics.h"

#include <charconv>

namespace {

struct NamedColor {
  const char* name;
  TColor color;
};

// StringToColor and ColorToIdent search this table before kSystemColors and stop at the first
// match, so a row here wins over a system colour with the same name or value.
constexpr NamedColor kColorNames[] = {
    {"clBlack", clBlack},
    {"clMaroon", clMaroon},
    {"clGreen", clGreen},
    {"clOlive", clOlive},
    {"clNavy", clNavy},
    {"clPurple", clPurple},
    {"clTeal", clTeal},
    {"clGray", clGray},
    {"clSilver", clSilver},
    {"clRed", clRed},
    {"clLime", clLime},
    {"clYellow", clYellow},
    {"clBlue", clBlue},
    {"clFuchsia", clFuchsia},
    {"clAqua", clAqua},
    {"clWhite", clWhite},
    {"clNone", clNone},
};

struct SystemColor {
  const char* name;
  TColor color;
  TColor classic; // the classic desktop's standard scheme
};

constexpr SystemColor kSystemColors[] = {
    {"clMenu", clMenu, RGB(212, 208, 200)},
    {"clWindow", clWindow, clWhite},
    {"clMenuText", clMenuText, clBlack},
    {"clWindowText", clWindowText, clBlack},
    {"clHighlight", clHighlight, RGB(10, 36, 106)},
    {"clHighlightText", clHighlightText, clWhite},
    {"clBtnFace", clBtnFace, RGB(212, 208, 200)},
    {"clBtnShadow", clBtnShadow, RGB(128, 128, 128)},
    {"clGrayText", clGrayText, RGB(128, 128, 128)},
    {"clBtnText", clBtnText, clBlack},
    {"clBtnHighlight", clBtnHighlight, clWhite},
    {"cl3DDkShadow", cl3DDkShadow, RGB(64, 64, 64)},
    {"cl3DLight", cl3DLight, RGB(212, 208, 200)},
    {"clInfoText", clInfoText, clBlack},
    {"clInfoBk", clInfoBk, RGB(255, 255, 225)},
};

// Returns a reference, so SetClassicSystemColors writes the same flag that ColorToRGB reads; it
// starts as false, which leaves the choice to DesktopSystemColor.
bool& ClassicSystemColors()
{
  static bool classic = false;
  return classic;
}

}

TColor ColorToRGB(TColor color)
{
  // Values from 0 up are returned unchanged; only negative ones are looked up. With the classic
  // scheme on, clBtnFace gives RGB(212, 208, 200). A negative value that is not in the table ends
  // as clBlack.
  if (color >= 0)
    return color;
  for (const SystemColor& system : kSystemColors)
    if (system.color == color)
      return ClassicSystemColors() ? system.classic : DesktopSystemColor(color, system.classic);
  return clBlack;
}

void SetClassicSystemColors(bool classic)
{
  ClassicSystemColors() = classic;
}

TColor StringToColor(std::string_view text)
{
  for (const NamedColor& named : kColorNames)
    if (SameText(named.name, text))
      return named.color;
  for (const SystemColor& system : kSystemColors)
    if (SameText(system.name, text))
      return system.color;
  long long value = 0;
  const bool hex = !text.empty() && text.front() == '$';
  const char* first = text.data() + (hex ? 1 : 0);
  const auto [end, error] = std::from_chars(first, text.data() + text.size(), value, hex ? 16 : 10);
  // The whole text must be one number: "$FF" and "255" both give 255, while "12x" stops at the x
  // and raises EConvertError, as do an empty text, a lone "$" and a leading space.
  if (error != std::errc() || end != text.data() + text.size() || first == end)
    throw EConvertError("'" + std::string(text) + "' is not a valid colour");
  return static_cast<TColor>(value);
}

// When no name fits, `ident` keeps what it held, so a caller must test the result before using it.
bool ColorToIdent(TColor color, std::string& ident)
{
  for (const NamedColor& named : kColorNames)
    if (named.color == color) {
      ident = named.name;
      return true;
    }
  for (const SystemColor& system : kSystemColors)
    if (system.color == color) {
      ident = system.name;
      return true;
    }
  return false;
}
