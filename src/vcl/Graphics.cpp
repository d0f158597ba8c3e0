#include "vcl/Graphics.h"

#include <charconv>

namespace {

struct NamedColor {
  const char* name;
  TColor color;
};

constexpr NamedColor kColorNames[] = {
    {"clBlack", clBlack}, {"clMaroon", clMaroon}, {"clGreen", clGreen}, {"clOlive", clOlive},
    {"clNavy", clNavy}, {"clPurple", clPurple}, {"clTeal", clTeal}, {"clGray", clGray},
    {"clSilver", clSilver}, {"clRed", clRed}, {"clLime", clLime}, {"clYellow", clYellow},
    {"clBlue", clBlue}, {"clFuchsia", clFuchsia}, {"clAqua", clAqua}, {"clWhite", clWhite},
    {"clNone", clNone}, {"clWindow", clWindow}, {"clWindowText", clWindowText},
    {"clBtnFace", clBtnFace}, {"clBtnText", clBtnText},
};

}

TColor ColorToRGB(TColor color)
{
  switch (color) {
  case clWindow: return clWhite;
  case clWindowText: return clBlack;
  case clBtnFace: return RGB(212, 208, 200);
  case clBtnText: return clBlack;
  default: return color < 0 ? clBlack : color;
  }
}

TColor StringToColor(std::string_view text)
{
  for (const NamedColor& named : kColorNames)
    if (SameText(named.name, text))
      return named.color;
  long long value = 0;
  const bool hex = !text.empty() && text.front() == '$';
  const char* first = text.data() + (hex ? 1 : 0);
  const auto [end, error] = std::from_chars(first, text.data() + text.size(), value, hex ? 16 : 10);
  if (error != std::errc() || end != text.data() + text.size() || first == end)
    throw EConvertError("'" + std::string(text) + "' is not a valid colour");
  return static_cast<TColor>(value);
}

TFont::TFont() = default;

void TFont::SetName(const std::string& name)
{
  if (name != name_) {
    name_ = name;
    Changed();
  }
}

int TFont::Size() const
{
  return -height_ * 72 / ScreenPixelsPerInch;
}

void TFont::SetSize(int points)
{
  SetHeight(-(points * ScreenPixelsPerInch + 36) / 72);
}

void TFont::SetHeight(int height)
{
  if (height != height_) {
    height_ = height;
    Changed();
  }
}

void TFont::SetStyle(TFontStyles style)
{
  if (!(style == style_)) {
    style_ = style;
    Changed();
  }
}

void TFont::SetColor(TColor color)
{
  if (color != color_) {
    color_ = color;
    Changed();
  }
}

void TFont::SetCharset(TFontCharset charset)
{
  if (charset != charset_) {
    charset_ = charset;
    Changed();
  }
}

void TFont::Assign(TPersistent* source)
{
  auto* font = dynamic_cast<TFont*>(source);
  if (font == nullptr) {
    TPersistent::Assign(source);
    return;
  }
  name_ = font->name_;
  height_ = font->height_;
  style_ = font->style_;
  color_ = font->color_;
  charset_ = font->charset_;
  Changed();
}

void TFont::Changed()
{
  if (OnChange)
    OnChange(this);
}
