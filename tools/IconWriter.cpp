/*
 * Draws one small picture from a list of coloured rectangles and turns it into an image, an SVG
 * text or the bytes of an .ico. mainIconPatches builds the list, and later patches cover earlier
 * ones, so the order of the paint calls is part of the drawing. encodeIco starts from a finished
 * image instead and matches its opaque pixels back to the palette, so it needs an unscaled image
 * in exact palette colours.
 */
#include "IconWriter.h"

#include <QPainter>
#include <array>
#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace icon {
namespace {

constexpr int side = 32;
constexpr int paletteSize = 16;

// The sixteen colours every 4-bit display shows, in their usual order.
constexpr std::array<QRgb, paletteSize> standardPalette = {
    0xFF000000,
    0xFF800000,
    0xFF008000,
    0xFF808000,
    0xFF000080,
    0xFF800080,
    0xFF008080,
    0xFFC0C0C0,
    0xFF808080,
    0xFFFF0000,
    0xFF00FF00,
    0xFFFFFF00,
    0xFF0000FF,
    0xFFFF00FF,
    0xFF00FFFF,
    0xFFFFFFFF,
};

// Each value is an index into standardPalette, so Green = 2 picks 0xFF008000.
enum Colour : int { Black = 0, Green = 2, Olive = 3, Silver = 7, Grey = 8, Lime = 10, Yellow = 11, White = 15 };

QColor colour(Colour c)
{
  return QColor::fromRgb(standardPalette[c]);
}

// The drawing is a list of palette-coloured rectangles on the 32 x 32 grid, so
// every size and the scalable outline come from the same shapes.
using Patches = std::vector<std::pair<QRect, Colour>>;

void fill(Patches& p, const QRect& r, Colour c)
{
  p.emplace_back(r, c);
}

void paintCard(Patches& p)
{
  fill(p, QRect(3, 5, 27, 19), Green);
  fill(p, QRect(3, 5, 27, 1), Lime);
  fill(p, QRect(3, 5, 1, 19), Lime);
  fill(p, QRect(4, 23, 26, 1), Black);
  fill(p, QRect(29, 6, 1, 18), Black);
}

void paintFingers(Patches& p)
{
  fill(p, QRect(10, 24, 16, 4), Olive);
  // Yellow lands on x = 11, 13, 15, 19, 21 and 23; skipping 17 leaves a wider gap there.
  for (int x = 11; x < 25; x += 2)
    if (x != 17)
      fill(p, QRect(x, 24, 1, 3), Yellow);
}

// Covers x = 0 to 4, over the card's left edge at x = 3, so it must follow paintCard.
void paintConnector(Patches& p)
{
  fill(p, QRect(0, 7, 5, 15), Silver);
  fill(p, QRect(1, 9, 3, 11), Grey);
  for (int y = 10; y < 19; y += 2)
    fill(p, QRect(2, y, 1, 1), Black);
}

void paintChipAndJumper(Patches& p)
{
  fill(p, QRect(15, 9, 8, 8), Black);
  fill(p, QRect(16, 10, 1, 1), Grey);
  for (int i = 0; i < 3; ++i) {
    fill(p, QRect(16 + 2 * i, 8, 1, 1), Silver);
    fill(p, QRect(16 + 2 * i, 17, 1, 1), Silver);
  }
  fill(p, QRect(8, 9, 3, 5), Black);
  fill(p, QRect(9, 15, 1, 1), Yellow);
  fill(p, QRect(25, 14, 3, 2), White);
}

// Forces the alpha to full before comparing, so only red, green and blue decide the match.
int paletteIndex(QRgb pixel)
{
  for (int i = 0; i < paletteSize; ++i)
    if (standardPalette[std::size_t(i)] == (pixel | 0xFF000000))
      return i;
  throw std::invalid_argument("icon pixel outside the 16-colour palette");
}

// Writes the low byte first: 22 in four bytes becomes 16 00 00 00 in hex. Bits above the asked
// width are dropped.
void putLe(std::vector<unsigned char>& out, std::uint32_t value, int bytes)
{
  for (int i = 0; i < bytes; ++i)
    out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

void putHeaders(std::vector<unsigned char>& out, std::uint32_t imageBytes)
{
  // File offset of the image: a 6-byte directory header plus one 16-byte entry, 22 in all.
  constexpr std::uint32_t directoryBytes = 6 + 16;
  putLe(out, 0, 2);
  putLe(out, 1, 2);
  putLe(out, 1, 2);
  out.insert(out.end(), {side, side, paletteSize, 0});
  putLe(out, 1, 2);
  putLe(out, 4, 2);
  putLe(out, imageBytes, 4);
  putLe(out, directoryBytes, 4);

  // Colour plane 512 bytes plus mask 128, 640 in all; rows of 16 and 4 bytes are multiples of four
  // and need no padding.
  const std::uint32_t pixelBytes = side * side / 2 + side * side / 8;
  putLe(out, 40, 4);
  putLe(out, side, 4);
  // An icon's DIB states double height, 64 here, because the colour plane and the mask are counted
  // together.
  putLe(out, 2 * side, 4);
  putLe(out, 1, 2);
  putLe(out, 4, 2);
  putLe(out, 0, 4);
  putLe(out, pixelBytes, 4);
  putLe(out, 0, 4);
  putLe(out, 0, 4);
  putLe(out, paletteSize, 4);
  putLe(out, 0, 4);
}

void putPalette(std::vector<unsigned char>& out)
{
  for (QRgb c : standardPalette)
    out.insert(out.end(),
        {static_cast<unsigned char>(qBlue(c)), static_cast<unsigned char>(qGreen(c)),
            static_cast<unsigned char>(qRed(c)), 0});
}

// Rows run bottom-up in a DIB; a transparent pixel is black in the colour
// plane and set in the mask.
void putColourPlane(std::vector<unsigned char>& out, const QImage& icon)
{
  for (int y = side - 1; y >= 0; --y)
    for (int x = 0; x < side; x += 2) {
      auto index = [&](int at) { return qAlpha(icon.pixel(at, y)) ? paletteIndex(icon.pixel(at, y)) : 0; };
      // The left pixel takes the high four bits: Green beside Black gives 0x20.
      out.push_back(static_cast<unsigned char>(index(x) << 4 | index(x + 1)));
    }
}

void putMask(std::vector<unsigned char>& out, const QImage& icon)
{
  for (int y = side - 1; y >= 0; --y)
    for (int x = 0; x < side; x += 8) {
      unsigned char bits = 0;
      for (int bit = 0; bit < 8; ++bit)
        if (qAlpha(icon.pixel(x + bit, y)) == 0)
          bits |= static_cast<unsigned char>(0x80 >> bit);
      out.push_back(bits);
    }
}

Patches mainIconPatches()
{
  Patches p;
  paintCard(p);
  paintFingers(p);
  paintConnector(p);
  paintChipAndJumper(p);
  return p;
}

}

QImage paintMainIcon(int scale)
{
  QImage image(side * scale, side * scale, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  // Whole-unit rectangles without antialiasing keep the pixels in exact palette colours, which
  // paletteIndex relies on.
  for (const auto& [area, c] : mainIconPatches())
    p.fillRect(QRect(area.topLeft() * scale, area.size() * scale), colour(c));
  return image;
}

std::string mainIconSvg()
{
  std::ostringstream svg;
  svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << side << "\" height=\"" << side << "\" viewBox=\"0 0 "
      << side << ' ' << side << "\" shape-rendering=\"crispEdges\">\n";
  for (const auto& [area, c] : mainIconPatches())
    svg << "  <rect x=\"" << area.x() << "\" y=\"" << area.y() << "\" width=\"" << area.width() << "\" height=\""
        << area.height() << "\" fill=\"" << colour(c).name().toStdString() << "\"/>\n";
  svg << "</svg>\n";
  return svg.str();
}

std::vector<unsigned char> encodeIco(const QImage& icon)
{
  // Checked first because the headers and both planes are sized for side alone; an image painted
  // at scale 2 is refused here.
  if (icon.size() != QSize(side, side))
    throw std::invalid_argument("the icon must be 32 x 32");
  constexpr std::uint32_t imageBytes = 40 + paletteSize * 4 + side * side / 2 + side * side / 8;
  std::vector<unsigned char> out;
  putHeaders(out, imageBytes);
  putPalette(out);
  putColourPlane(out, icon);
  putMask(out, icon);
  return out;
}

}
