// Fuzzes the JPEG decoder: EJPEG is the expected answer to bad data; any
// other exception, a crash, a leak or an image that breaks the decoder's
// promises is a finding.

#include "FuzzCheck.h"

#include "vcl/JpegDecoder.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace {

void CheckImage(const TDecodedJpeg& image)
{
  FuzzCheck(image.width > 0 && image.width <= MaxJpegSide, "width out of range");
  FuzzCheck(image.height > 0 && image.height <= MaxJpegSide, "height out of range");
  FuzzCheck(image.components == 1 || image.components == 3, "neither grey nor colour");
  const auto pixelCount = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
  FuzzCheck(image.pixels.size() == pixelCount * 4, "pixel buffer does not fit the size");
  for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
    FuzzCheck(image.pixels[i + 3] == 0, "fourth byte not cleared");
    const bool grey = image.pixels[i] == image.pixels[i + 1] && image.pixels[i + 1] == image.pixels[i + 2];
    FuzzCheck(image.components == 3 || grey, "greyscale decoded with colour");
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  TDecodedJpeg image;
  try {
    image = DecodeJpeg(std::span<const std::uint8_t>(data, size));
  } catch (const EJPEG&) {
    return 0;
  }
  CheckImage(image);
  return 0;
}
