#pragma once

#include <QImage>
#include <cstddef>
#include <vector>

namespace jpeg {

using Bytes = std::vector<unsigned char>;

// A progressive JPEG: YCbCr without chroma subsampling,
// JFIF 1.01 at 180 dpi, the ICC profile in APP2.
Bytes encode(const QImage& image, int quality, const Bytes& iccProfile);

struct Encoded {
  Bytes stream;
  int quality;
};

// The highest quality whose stream still fits in `maxBytes`.
Encoded encodeWithin(const QImage& image, std::size_t maxBytes, const Bytes& iccProfile);

}
