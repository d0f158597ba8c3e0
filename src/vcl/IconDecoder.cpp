// Icon files: a directory of entries, each a PNG stream or a device-
// independent bitmap of twice the icon's height (colours, then a one-bit
// mask). Every offset and size comes from the file, so each is checked
// against the data before it is used.

#include "vcl/IconDecoder.h"

#include "vcl/Graphics.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace {

constexpr std::size_t DirectorySize = 6;
constexpr std::size_t EntrySize = 16;
// The smallest header accepted. A longer one passes too, as the palette is looked for after the
// size the header itself states.
constexpr std::uint32_t BitmapHeaderSize = 40;
// Eight bytes of signature, eight of the first chunk's length and type, then four each of width
// and height.
constexpr std::size_t PngHeaderSize = 24;

[[noreturn]] void Invalid()
{
  throw EInvalidGraphic("Invalid icon");
}

// Builds the value from its last byte down: 0x28 0x01 starts as 0x01 and becomes 0x0128. `bytes`
// must be 1 to 4 to fit the result.
std::uint32_t ReadLE(std::span<const std::uint8_t> data, std::size_t at, int bytes)
{
  // Subtracting after the first test keeps a large `at` from wrapping the sum and passing.
  if (at > data.size() || static_cast<std::size_t>(bytes) > data.size() - at)
    Invalid();
  std::uint32_t value = 0;
  for (int i = bytes - 1; i >= 0; --i)
    value = (value << 8) | data[at + static_cast<std::size_t>(i)];
  return value;
}

// Reads little-endian for its bounds check, then reverses the bytes: 00 00 01 00 arrives as
// 0x00010000 and leaves as 0x100, or 256.
std::uint32_t ReadBE32(std::span<const std::uint8_t> data, std::size_t at)
{
  const std::uint32_t little = ReadLE(data, at, 4);
  return (little >> 24) | ((little >> 8) & 0xFF00) | ((little << 8) & 0xFF0000) | (little << 24);
}

// One directory entry; `image` is a view into the file's data, not a copy.
struct Entry {
  std::uint32_t side;
  std::uint32_t bits;
  std::span<const std::uint8_t> image;
};

// An entry's data lies after the directory and inside the file.
Entry ReadEntry(std::span<const std::uint8_t> data, std::size_t directoryEnd, std::size_t at)
{
  const std::uint32_t width = ReadLE(data, at, 1);
  const std::uint32_t bits = ReadLE(data, at + 6, 2);
  const std::uint32_t length = ReadLE(data, at + 8, 4);
  const std::uint32_t offset = ReadLE(data, at + 12, 4);
  // The offset is compared with the file's size before it is subtracted from it, so the room left
  // cannot wrap.
  if (length == 0 || offset < directoryEnd || offset > data.size() || length > data.size() - offset)
    Invalid();
  // The width is stored in one byte, where 0 stands for 256.
  return {width == 0 ? 256 : width, bits, data.subspan(offset, length)};
}

// Every entry is read, so one bad entry rejects the file even if another would be chosen. With 32
// pixels at 8 bits, 48 at 4 and 48 at 32, the last wins; on a full tie the earlier entry stays.
std::span<const std::uint8_t> ChosenImage(std::span<const std::uint8_t> data)
{
  if (ReadLE(data, 0, 2) != 0 || ReadLE(data, 2, 2) != 1)
    Invalid();
  const std::uint32_t count = ReadLE(data, 4, 2);
  if (count == 0)
    Invalid();
  // Two entries end the directory at 6 + 2 * 16 = 38. The count has 16 bits, so this cannot
  // overflow.
  const std::size_t directoryEnd = DirectorySize + count * EntrySize;
  Entry best = ReadEntry(data, directoryEnd, DirectorySize);
  for (std::uint32_t i = 1; i < count; ++i) {
    const Entry entry = ReadEntry(data, directoryEnd, DirectorySize + i * EntrySize);
    if (entry.side > best.side || (entry.side == best.side && entry.bits > best.bits))
      best = entry;
  }
  return best.image;
}

bool IsPng(std::span<const std::uint8_t> image)
{
  static constexpr std::uint8_t Signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  return image.size() >= sizeof Signature && std::equal(std::begin(Signature), std::end(Signature), image.begin());
}

// The stream's own decoder reads the rest; its size is bounded here.
void CheckPngSize(std::span<const std::uint8_t> png)
{
  if (png.size() < PngHeaderSize)
    Invalid();
  // Width and height sit at fixed places, since a PNG's header chunk comes first; no other chunk
  // is looked at.
  const std::uint32_t width = ReadBE32(png, 16);
  const std::uint32_t height = ReadBE32(png, 20);
  if (width == 0 || width > MaxIconSide || height == 0 || height > MaxIconSide)
    Invalid();
}

// One pixel of a bitmap row as blue, green, red.
std::uint32_t RowPixel(std::span<const std::uint8_t> row, int x, int bits, std::span<const std::uint8_t> palette)
{
  if (bits == 24 || bits == 32) {
    const std::size_t at = static_cast<std::size_t>(x) * static_cast<std::size_t>(bits / 8);
    return row[at] | (row[at + 1] << 8) | (row[at + 2] << 16);
  }
  const std::size_t bit = static_cast<std::size_t>(x) * static_cast<std::size_t>(bits);
  // The leftmost pixel is in a byte's highest bits. At 4 bits, pixel 3 starts at bit 12: byte 1,
  // shifted by 8 - 4 - 4 = 0, so its low half.
  const int index = (row[bit / 8] >> (8 - bits - static_cast<int>(bit % 8))) & ((1 << bits) - 1);
  const std::size_t entry = static_cast<std::size_t>(index) * 4;
  // The file may state fewer colours than its indices can reach: with 16 colours, index 20 would
  // need byte 82 of a 64-byte palette.
  if (entry + 3 > palette.size())
    Invalid();
  return palette[entry] | (palette[entry + 1] << 8) | (palette[entry + 2] << 16);
}

// Where the parts of a bitmap entry lie, each checked against its data.
struct BitmapLayout {
  int width;
  int height;
  int bits;
  std::span<const std::uint8_t> palette;
  // Offsets count from the start of the entry's data, not of the file.
  std::size_t colourAt;
  std::size_t colourStride;
  std::size_t maskAt;
  std::size_t maskStride;
  bool hasMask;
};

BitmapLayout LayoutOf(std::span<const std::uint8_t> image)
{
  const std::uint32_t headerSize = ReadLE(image, 0, 4);
  const std::uint32_t width = ReadLE(image, 4, 4);
  const std::uint32_t doubleHeight = ReadLE(image, 8, 4);
  const auto bits = static_cast<int>(ReadLE(image, 14, 2));
  const std::uint32_t compression = ReadLE(image, 16, 4);
  std::uint32_t colours = ReadLE(image, 32, 4);
  // Read as unsigned, a negative height stays huge after halving and fails the limit below.
  const std::uint32_t height = doubleHeight / 2;
  if (headerSize < BitmapHeaderSize || headerSize > image.size() || width == 0 || width > MaxIconSide || height == 0 ||
      height > MaxIconSide || compression != 0 || (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32))
    Invalid();
  // A stored count of 0 means the full palette, 256 colours at 8 bits.
  if (colours == 0 && bits <= 8)
    colours = 1u << bits;
  // Dividing the room left avoids a product that could overflow; the subtraction relies on the
  // header size having been checked above.
  if (colours > (image.size() - headerSize) / 4)
    Invalid();
  BitmapLayout layout{};
  layout.width = static_cast<int>(width);
  layout.height = static_cast<int>(height);
  layout.bits = bits;
  layout.palette = image.subspan(headerSize, std::size_t{colours} * 4);
  layout.colourAt = headerSize + std::size_t{colours} * 4;
  // Rows are padded to whole 32-bit words: 17 pixels at 4 bits are 68 bits, so three words or 12
  // bytes.
  layout.colourStride = (std::size_t{width} * static_cast<std::size_t>(bits) + 31) / 32 * 4;
  layout.maskAt = layout.colourAt + layout.colourStride * height;
  layout.maskStride = (std::size_t{width} + 31) / 32 * 4;
  if (layout.maskAt > image.size())
    Invalid();
  // Colour rows must fit, but a mask that does not fit whole is treated as absent. The test above
  // keeps this subtraction from wrapping.
  layout.hasMask = layout.maskStride * height <= image.size() - layout.maskAt;
  return layout;
}

// Rows are stored bottom up; the fourth byte of each pixel is 255 where the
// mask shows it, 0 where the mask leaves it out, or a 32-bit pixel's own
// alpha.
TIconImage DecodeBitmap(std::span<const std::uint8_t> image)
{
  const BitmapLayout layout = LayoutOf(image);
  const auto width = static_cast<std::size_t>(layout.width);
  TIconImage decoded;
  decoded.width = layout.width;
  decoded.height = layout.height;
  decoded.pixels.resize(width * static_cast<std::size_t>(layout.height) * 4);
  for (int y = 0; y < layout.height; ++y) {
    // Colours and mask are both bottom up, so one stored row number serves for both.
    const auto stored = static_cast<std::size_t>(layout.height - 1 - y);
    const std::span<const std::uint8_t> row =
        image.subspan(layout.colourAt + stored * layout.colourStride, layout.colourStride);
    for (std::size_t x = 0; x < width; ++x) {
      const std::uint32_t colour = RowPixel(row, static_cast<int>(x), layout.bits, layout.palette);
      // Mask bits also run from the highest down, and a set bit hides the pixel.
      const bool masked =
          layout.hasMask && (image[layout.maskAt + stored * layout.maskStride + x / 8] >> (7 - x % 8)) & 1;
      const std::uint8_t alpha = layout.bits == 32 ? row[x * 4 + 3] : 255;
      std::uint8_t* pixel = &decoded.pixels[(static_cast<std::size_t>(y) * width + x) * 4];
      pixel[0] = static_cast<std::uint8_t>(colour);
      pixel[1] = static_cast<std::uint8_t>(colour >> 8);
      pixel[2] = static_cast<std::uint8_t>(colour >> 16);
      // The mask wins over a 32-bit pixel's own alpha.
      pixel[3] = masked ? 0 : alpha;
    }
  }
  return decoded;
}

}

// For a PNG the result only points into `data`, which must outlive it, and width and height stay
// 0.
TIconImage DecodeIcon(std::span<const std::uint8_t> data)
{
  const std::span<const std::uint8_t> image = ChosenImage(data);
  if (!IsPng(image))
    return DecodeBitmap(image);
  CheckPngSize(image);
  TIconImage png;
  png.png = image;
  return png;
}
