// Text and decoded image formats, through Qt.

#include "vcl/Graphics.h"
#include "vcl/qt/Native.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>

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

namespace {

// Icon files: a directory of images, each a PNG or a device-independent
// bitmap of twice the icon's height (colours, then a one-bit mask).
constexpr std::size_t IconDirectorySize = 6;
constexpr std::size_t IconEntrySize = 16;
constexpr std::size_t BitmapHeaderSize = 40;

std::uint32_t ReadLE(std::span<const std::uint8_t> data, std::size_t at, int bytes)
{
  if (at + static_cast<std::size_t>(bytes) > data.size())
    throw EInvalidGraphic("Invalid icon");
  std::uint32_t value = 0;
  for (int i = bytes - 1; i >= 0; --i)
    value = (value << 8) | data[at + static_cast<std::size_t>(i)];
  return value;
}

// The image of the largest entry, the one with the most colours among equals.
std::span<const std::uint8_t> LargestIconImage(std::span<const std::uint8_t> data)
{
  if (ReadLE(data, 0, 2) != 0 || ReadLE(data, 2, 2) != 1)
    throw EInvalidGraphic("Invalid icon");
  const std::uint32_t count = ReadLE(data, 4, 2);
  std::span<const std::uint8_t> best;
  std::uint32_t bestSize = 0;
  std::uint32_t bestBits = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::size_t entry = IconDirectorySize + i * IconEntrySize;
    const std::uint32_t size = ReadLE(data, entry, 1) == 0 ? 256 : ReadLE(data, entry, 1);
    const std::uint32_t bits = ReadLE(data, entry + 6, 2);
    const std::uint32_t length = ReadLE(data, entry + 8, 4);
    const std::uint32_t offset = ReadLE(data, entry + 12, 4);
    if (offset > data.size() || length > data.size() - offset)
      throw EInvalidGraphic("Invalid icon");
    if (best.empty() || size > bestSize || (size == bestSize && bits > bestBits)) {
      best = data.subspan(offset, length);
      bestSize = size;
      bestBits = bits;
    }
  }
  if (best.empty())
    throw EInvalidGraphic("Invalid icon");
  return best;
}

bool IsPng(std::span<const std::uint8_t> image)
{
  static constexpr std::uint8_t Signature[] = {0x89, 'P', 'N', 'G'};
  return image.size() >= sizeof Signature && std::equal(std::begin(Signature), std::end(Signature), image.begin());
}

// One pixel of a bitmap row as blue, green, red.
std::uint32_t RowPixel(std::span<const std::uint8_t> row, int x, int bits, std::span<const std::uint8_t> palette)
{
  if (bits == 24 || bits == 32) {
    const std::size_t at = static_cast<std::size_t>(x) * static_cast<std::size_t>(bits / 8);
    return row[at] | (row[at + 1] << 8) | (row[at + 2] << 16);
  }
  const std::size_t bit = static_cast<std::size_t>(x) * static_cast<std::size_t>(bits);
  const int index = (row[bit / 8] >> (8 - bits - static_cast<int>(bit % 8))) & ((1 << bits) - 1);
  const std::size_t entry = static_cast<std::size_t>(index) * 4;
  if (entry + 3 > palette.size())
    throw EInvalidGraphic("Invalid icon");
  return palette[entry] | (palette[entry + 1] << 8) | (palette[entry + 2] << 16);
}

// Decodes an uncompressed icon bitmap: the fourth byte of each pixel is 255
// where the mask shows it, 0 where the mask leaves it out.
void DecodeIconBitmap(TBitmap& bitmap, std::span<const std::uint8_t> image)
{
  const std::uint32_t headerSize = ReadLE(image, 0, 4);
  const auto width = static_cast<int>(ReadLE(image, 4, 4));
  const auto height = static_cast<int>(ReadLE(image, 8, 4)) / 2;
  const auto bits = static_cast<int>(ReadLE(image, 14, 2));
  const std::uint32_t compression = ReadLE(image, 16, 4);
  std::uint32_t colours = ReadLE(image, 32, 4);
  if (headerSize < BitmapHeaderSize || width <= 0 || width > 256 || height <= 0 || height > 256 || compression != 0 ||
      (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32))
    throw EInvalidGraphic("Invalid icon");
  if (colours == 0 && bits <= 8)
    colours = 1u << bits;
  if (bits > 8)
    colours = 0;
  const std::size_t paletteAt = headerSize;
  const std::size_t colourAt = paletteAt + std::size_t{colours} * 4;
  const std::size_t colourStride = (static_cast<std::size_t>(width) * static_cast<std::size_t>(bits) + 31) / 32 * 4;
  const std::size_t maskAt = colourAt + colourStride * static_cast<std::size_t>(height);
  const std::size_t maskStride = (static_cast<std::size_t>(width) + 31) / 32 * 4;
  if (maskAt > image.size())
    throw EInvalidGraphic("Invalid icon");
  const std::span<const std::uint8_t> palette = image.subspan(paletteAt, colourAt - paletteAt);
  const bool hasMask = maskAt + maskStride * static_cast<std::size_t>(height) <= image.size();
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  for (int y = 0; y < height; ++y) {
    const auto stored = static_cast<std::size_t>(height - 1 - y);
    const std::span<const std::uint8_t> row = image.subspan(colourAt + stored * colourStride, colourStride);
    for (int x = 0; x < width; ++x) {
      const std::uint32_t colour = RowPixel(row, x, bits, palette);
      const bool masked =
          hasMask && (image[maskAt + stored * maskStride + static_cast<std::size_t>(x) / 8] >> (7 - x % 8)) & 1;
      const std::uint8_t alpha = bits == 32 ? row[static_cast<std::size_t>(x) * 4 + 3] : 255;
      std::uint8_t* pixel =
          &pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4];
      pixel[0] = static_cast<std::uint8_t>(colour);
      pixel[1] = static_cast<std::uint8_t>(colour >> 8);
      pixel[2] = static_cast<std::uint8_t>(colour >> 16);
      pixel[3] = masked ? 0 : alpha;
    }
  }
  bitmap.Adopt(width, height, std::move(pixels));
}

}

// Icons are read here rather than by an image plugin: a plugin costs a
// library load at start for one small picture.
void TIcon::LoadFromData(std::span<const std::uint8_t> data)
{
  const std::span<const std::uint8_t> image = LargestIconImage(data);
  if (IsPng(image))
    DecodeInto(image_, image, "PNG", "Invalid icon");
  else
    DecodeIconBitmap(image_, image);
  Changed();
}

void TBitmap::LoadFromData(std::span<const std::uint8_t> data)
{
  DecodeInto(*this, data, "BMP", "Invalid bitmap");
}
