#pragma once

#include <QImage>
#include <vector>

namespace icon {

// The window icon: a small green card with gold fingers and a connector,
// 32 x 32 in the sixteen standard colours. Transparent pixels have alpha 0.
QImage paintMainIcon();

// One-image .ico: a 4-bit BMP with the standard palette and an AND mask.
// Every opaque pixel must be one of the palette's colours.
std::vector<unsigned char> encodeIco(const QImage& icon);

}
