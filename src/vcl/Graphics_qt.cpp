// Text and decoded image formats, through Qt.

#include "vcl/Graphics.h"
#include "vcl/IconDecoder.h"
#include "vcl/qt/Native.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>

#include <cstddef>
#include <cstring>
#include <mutex>

#include <fontconfig/fontconfig.h>

// Qt's font database on this system reads fontconfig's current
// configuration. Two threads calling fontconfig at once would each read it.
void LoadFontConfiguration()
{
  static std::once_flag read;
  std::call_once(read, [] { FcInit(); });
}

QFont ToQFont(const TFont& font)
{
  QFont result(ToQString(font.Name()));
  if (font.Height() < 0)
    result.setPixelSize(-font.Height());
  else if (font.Height() > 0)
    result.setPixelSize(font.Height() * 3 / 4);
  result.setBold(font.Style().Contains(fsBold));
  result.setItalic(font.Style().Contains(fsItalic));
  result.setUnderline(font.Style().Contains(fsUnderline));
  result.setStrikeOut(font.Style().Contains(fsStrikeOut));
  return result;
}

namespace {

// Where each system colour comes from in Qt's palette: Qt's roles pair a
// background with its text (Base and Text, Window and WindowText, Button and
// ButtonText); a form's face is the window's, as on Qt's own dialogs, and
// menus, which Qt gives no colours of their own, take the window's too.
struct PaletteSource {
  TColor color;
  QPalette::ColorGroup group;
  QPalette::ColorRole role;
};

constexpr PaletteSource kPaletteSources[] = {
    {clBtnFace, QPalette::Active, QPalette::Window},
    {clBtnText, QPalette::Active, QPalette::ButtonText},
    {clWindow, QPalette::Active, QPalette::Base},
    {clWindowText, QPalette::Active, QPalette::Text},
    {clHighlight, QPalette::Active, QPalette::Highlight},
    {clHighlightText, QPalette::Active, QPalette::HighlightedText},
    {clBtnShadow, QPalette::Active, QPalette::Dark},
    {clBtnHighlight, QPalette::Active, QPalette::Light},
    {cl3DDkShadow, QPalette::Active, QPalette::Shadow},
    {cl3DLight, QPalette::Active, QPalette::Midlight},
    {clGrayText, QPalette::Disabled, QPalette::Text},
    {clInfoBk, QPalette::Active, QPalette::ToolTipBase},
    {clInfoText, QPalette::Active, QPalette::ToolTipText},
    {clMenu, QPalette::Active, QPalette::Window},
    {clMenuText, QPalette::Active, QPalette::WindowText},
};

}

TColor DesktopSystemColor(TColor color, TColor classic)
{
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
    return classic;
  const QPalette palette = QGuiApplication::palette();
  for (const PaletteSource& source : kPaletteSources)
    if (source.color == color) {
      const QColor value = palette.color(source.group, source.role);
      return RGB(value.red(), value.green(), value.blue());
    }
  return classic;
}

namespace {

TTextDeferral*& ActiveDeferral()
{
  static TTextDeferral* active = nullptr;
  return active;
}

}

TTextDeferral::TTextDeferral() : previous_(ActiveDeferral())
{
  ActiveDeferral() = this;
}

TTextDeferral::~TTextDeferral()
{
  ActiveDeferral() = previous_;
}

TTextDeferral* TTextDeferral::Active()
{
  return ActiveDeferral();
}

void TCanvas::TextOut(int x, int y, const std::string& text)
{
  if (target_ == nullptr || target_->Empty())
    return;
  QImage surface(
      target_->ScanLine(0), target_->Width(), target_->Height(), target_->BytesPerLine(), QImage::Format_RGB32);
  QPainter painter(&surface);
  const QRect clip(clip_.Left, clip_.Top, clip_.Width(), clip_.Height());
  painter.setClipRect(clip);
  painter.setFont(ToQFont(*font_));
  const QString qtext = ToQString(text);
  const QFontMetrics metrics(painter.font());
  const QPoint at(x + origin_.X, y + origin_.Y);
  if (brush_->Style != bsClear)
    painter.fillRect(QRect(at, QSize(metrics.horizontalAdvance(qtext), metrics.height())), ToQColor(brush_->Color));
  const QPoint baseline(at.x(), at.y() + metrics.ascent());
  if (TTextDeferral* deferral = TTextDeferral::Active()) {
    deferral->texts.push_back({baseline, qtext, painter.font(), ToQColor(font_->Color()), clip});
    return;
  }
  painter.setPen(ToQColor(font_->Color()));
  painter.drawText(baseline, qtext);
}

int TCanvas::TextWidth(const std::string& text) const
{
  return QFontMetrics(ToQFont(*font_)).horizontalAdvance(ToQString(text));
}

int TCanvas::TextHeight(const std::string&) const
{
  return QFontMetrics(ToQFont(*font_)).height();
}

namespace {

// Decodes an image file format that Qt reads into a bitmap's pixels.
void DecodeInto(TBitmap& bitmap, std::span<const std::uint8_t> data, const char* format, const char* error)
{
  QImage image;
  if (!image.loadFromData(data.data(), static_cast<int>(data.size()), format))
    throw EInvalidGraphic(error);
  image = image.convertToFormat(QImage::Format_RGB32);
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(image.width()) * image.height() * 4);
  for (int y = 0; y < image.height(); ++y)
    std::memcpy(&pixels[static_cast<std::size_t>(y) * image.width() * 4], image.constScanLine(y),
        static_cast<std::size_t>(image.width()) * 4);
  bitmap.Adopt(image.width(), image.height(), std::move(pixels));
}

}

// Icons are read here rather than by an image plugin: a plugin costs a
// library load at start for one small picture.
void TIcon::LoadFromData(std::span<const std::uint8_t> data)
{
  TIconImage image = DecodeIcon(data);
  if (!image.png.empty())
    DecodeInto(image_, image.png, "PNG", "Invalid icon");
  else
    image_.Adopt(image.width, image.height, std::move(image.pixels));
  Changed();
}

void TBitmap::LoadFromData(std::span<const std::uint8_t> data)
{
  DecodeInto(*this, data, "BMP", "Invalid bitmap");
}
