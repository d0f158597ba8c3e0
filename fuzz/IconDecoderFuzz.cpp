// Fuzzes the icon reader: EInvalidGraphic is the expected answer to bad
// data; any other exception, a crash, a leak or an image that breaks the
// reader's promises is a finding.

#include "FuzzCheck.h"

#include "vcl/Graphics.h"
#include "vcl/IconDecoder.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace {

void CheckImage(const TIconImage& image, std::span<const std::uint8_t> data)
{
  if (!image.png.empty()) {
    FuzzCheck(image.png.data() >= data.data() && image.png.data() + image.png.size() <= data.data() + data.size(),
        "PNG entry outside the file");
    FuzzCheck(image.png[0] == 0x89, "PNG entry without its signature");
    FuzzCheck(image.pixels.empty(), "PNG entry with pixels");
    return;
  }
  FuzzCheck(image.width > 0 && image.width <= MaxIconSide, "width out of range");
  FuzzCheck(image.height > 0 && image.height <= MaxIconSide, "height out of range");
  const auto pixelCount = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
  FuzzCheck(image.pixels.size() == pixelCount * 4, "pixel buffer does not fit the size");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const std::span<const std::uint8_t> input(data, size);
  TIconImage image;
  try {
    image = DecodeIcon(input);
  } catch (const EInvalidGraphic&) {
    return 0;
  }
  CheckImage(image, input);
  return 0;
}
