#pragma once

#include <QImage>
#include <string>
#include <vector>

namespace icon {

// The window icon: a small green card with gold fingers and a connector,
// 32 x 32 in the sixteen standard colours. Transparent pixels have alpha 0.
// A whole-number scale enlarges every pixel to a square block.
QImage paintMainIcon(int scale = 1);

// The same drawing as SVG on a 32-unit grid, for sizes between the blocks.
std::string mainIconSvg();

// One-image .ico: a 4-bit BMP with the standard palette and an AND mask.
// Every opaque pixel must be one of the palette's colours.
std::vector<unsigned char> encodeIco(const QImage& icon);

}
