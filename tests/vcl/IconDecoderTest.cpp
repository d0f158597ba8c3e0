/*
 * Builds icon files byte by byte and checks what DecodeIcon() makes of them: pixels for a bitmap
 * entry, the untouched stream for a PNG entry, or EInvalidGraphic. Small helpers nest to form a
 * file: Header() and pixel rows make an image, and IconFile() puts a directory before the images.
 * WithPlace() and Truncated() then damage a good file in one spot. The offsets in the tests rest
 * on a 6-byte file header and 16 bytes for each directory entry.
 */
#include "vcl/IconDecoder.h"
#include "vcl/Graphics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The value's lowest bytes, least significant first: LE(257, 4) gives 1, 1, 0, 0. Higher bytes are
// dropped when fewer are asked for, and bytes must not exceed 4, the width of the value.
Bytes LE(std::uint32_t value, int bytes)
{
  Bytes out;
  for (int i = 0; i < bytes; ++i)
    out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  return out;
}

Bytes Join(std::initializer_list<Bytes> parts)
{
  Bytes out;
  for (const Bytes& part : parts)
    out.insert(out.end(), part.begin(), part.end());
  return out;
}

// A bitmap entry's header; the height field counts the colour rows and the
// mask's rows.
Bytes Header(std::uint32_t width, std::uint32_t doubleHeight, std::uint32_t bits, std::uint32_t colours = 0,
    std::uint32_t size = 40, std::uint32_t compression = 0)
{
  // The fields come to 40 bytes whatever size says. A case that claims a larger header has to add
  // the extra bytes itself.
  return Join({LE(size, 4), LE(width, 4), LE(doubleHeight, 4), LE(1, 2), LE(bits, 2), LE(compression, 4), LE(0, 4),
      LE(0, 4), LE(0, 4), LE(colours, 4), LE(0, 4)});
}

// What the directory says of an image. The side is written as both width and height, with 0 for
// 256, and neither it nor bits has to agree with the image's own header.
struct Entry {
  std::uint8_t side;
  std::uint16_t bits;
  Bytes image;
};

// A directory of the entries, then their images in order.
Bytes IconFile(const std::vector<Entry>& entries)
{
  Bytes file = Join({LE(0, 2), LE(1, 2), LE(static_cast<std::uint32_t>(entries.size()), 2)});
  // The first image follows the whole directory: at 22 for one entry, at 38 for two.
  auto offset = static_cast<std::uint32_t>(6 + 16 * entries.size());
  for (const Entry& entry : entries) {
    file = Join({file, {entry.side, entry.side, 0, 0}, LE(1, 2), LE(entry.bits, 2),
        LE(static_cast<std::uint32_t>(entry.image.size()), 4), LE(offset, 4)});
    offset += static_cast<std::uint32_t>(entry.image.size());
  }
  for (const Entry& entry : entries)
    file = Join({file, entry.image});
  return file;
}

Bytes OneEntry(Bytes image, std::uint8_t side = 32, std::uint16_t bits = 4)
{
  return IconFile({{side, bits, std::move(image)}});
}

// The start of a PNG stream: signature and image header.
Bytes PngHeader(std::uint32_t width, std::uint32_t height)
{
  // PNG stores its numbers with the most significant byte first, the reverse of the icon's own
  // fields.
  auto be = [](std::uint32_t v) {
    return Bytes{static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
        static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
  };
  // The 13 is the length of the header's data: 4 bytes of width, 4 of height and the 5 that
  // follow. With the signature the stream is 29 bytes long and stops before the checksum.
  return Join({{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'}, be(width), be(height),
      {8, 6, 0, 0, 0}});
}

// Entries used by several cases.
const Bytes OneBit2x2 = Join({Header(2, 4, 1), {0, 0, 0, 0, 255, 255, 255, 0},
    // colour rows, bottom first: white black; black white
    {0x80, 0, 0, 0}, {0x40, 0, 0, 0},
    // mask rows, bottom first: none; the top-left pixel
    {0x00, 0, 0, 0}, {0x80, 0, 0, 0}});
// Nine colour bytes are padded to 12, as rows end on a multiple of four. The mask 0x40 is binary
// 01000000, so the middle pixel is transparent. The image has 40 + 12 + 4 = 56 bytes.
const Bytes TwentyFourBit3x1 = Join({Header(3, 2, 24), {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0}, {0x40, 0, 0, 0}});
// One palette colour, which the zero index selects; the entry decodes to a single opaque pixel.
const Bytes FourBit1x1 = Join({Header(1, 2, 4, 1), {10, 20, 30, 0}, {0x00, 0, 0, 0}, {0x00, 0, 0, 0}});

// A file and the image expected from it, with the pixels in rows from the top, although the file
// stores the bottom row first.
struct Decoded {
  const char* name;
  Bytes file;
  int width;
  int height;
  Bytes pixels; // blue, green, red, alpha
};

TEST(IconDecoder, DecodesBitmapEntriesOfEveryDepth)
{
  // In the 4-bit case the row 0x20 0x10 holds the indices 2, 0, 1 and a padding nibble, giving
  // red, blue, green. A missing mask leaves the pixels opaque, and a masked pixel keeps its colour
  // but gets alpha 0. The last three cases are about choice: side 48 wins over 32 although it has
  // fewer bits, bits decide between equal sides, and a side of 0 beats 255. Their images differ in
  // size or colour, so a wrong choice shows.
  const Decoded cases[] = {
      {"1 bit, mask", OneEntry(OneBit2x2), 2, 2, {0, 0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255, 0, 0, 0, 255}},
      {"4 bits, three colours, padded row",
          OneEntry(Join(
              {Header(3, 2, 4, 3), {255, 0, 0, 0, 0, 255, 0, 0, 0, 0, 255, 0}, {0x20, 0x10, 0, 0}, {0x00, 0, 0, 0}})),
          3, 1, {0, 0, 255, 255, 255, 0, 0, 255, 0, 255, 0, 255}},
      {"8 bits, no mask",
          OneEntry(Join({Header(1, 4, 8, 2), {10, 20, 30, 0, 40, 50, 60, 0}, {1, 0, 0, 0}, {0, 0, 0, 0}})), 1, 2,
          {10, 20, 30, 255, 40, 50, 60, 255}},
      {"24 bits, mask", OneEntry(TwentyFourBit3x1), 3, 1, {1, 2, 3, 255, 4, 5, 6, 0, 7, 8, 9, 255}},
      {"24 bits after a palette", OneEntry(Join({Header(1, 2, 24, 1), {9, 9, 9, 0}, {1, 2, 3, 0}, {0x00, 0, 0, 0}})), 1,
          1, {1, 2, 3, 255}},
      {"32 bits keep their alpha unless masked",
          OneEntry(Join({Header(3, 2, 32), {1, 2, 3, 128, 4, 5, 6, 0, 7, 8, 9, 255}, {0x20, 0, 0, 0}})), 3, 1,
          {1, 2, 3, 128, 4, 5, 6, 0, 7, 8, 9, 0}},
      {"a larger header", OneEntry(Join({Header(1, 2, 24, 0, 44), {0, 0, 0, 0}, {1, 2, 3, 0}, {0x80, 0, 0, 0}})), 1, 1,
          {1, 2, 3, 0}},
      {"the largest entry", IconFile({{16, 32, OneBit2x2}, {48, 4, FourBit1x1}, {32, 32, TwentyFourBit3x1}}), 1, 1,
          {10, 20, 30, 255}},
      {"the most bits among the largest",
          IconFile({{32, 4, FourBit1x1}, {32, 24, TwentyFourBit3x1}, {32, 1, OneBit2x2}}), 3, 1,
          {1, 2, 3, 255, 4, 5, 6, 0, 7, 8, 9, 255}},
      {"side 0 is 256", IconFile({{255, 32, FourBit1x1}, {0, 1, OneBit2x2}}), 2, 2,
          {0, 0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255, 0, 0, 0, 255}},
  };
  for (const Decoded& c : cases) {
    SCOPED_TRACE(c.name);
    const TIconImage image = DecodeIcon(c.file);
    EXPECT_TRUE(image.png.empty());
    EXPECT_EQ(image.width, c.width);
    EXPECT_EQ(image.height, c.height);
    EXPECT_EQ(image.pixels, c.pixels);
  }
}

TEST(IconDecoder, LeavesAPngEntryToItsDecoder)
{
  // The three bytes after the header form no valid chunk. They must come back unchanged, which
  // shows that the rest of the stream is left alone.
  const Bytes png = Join({PngHeader(32, 32), {1, 2, 3}});
  const Bytes file = IconFile({{16, 4, FourBit1x1}, {32, 32, png}});
  const TIconImage image = DecodeIcon(file);
  EXPECT_EQ(Bytes(image.png.begin(), image.png.end()), png);
  EXPECT_TRUE(image.pixels.empty());
}

// The file with an entry's length and offset replaced.
Bytes WithPlace(Bytes file, std::uint32_t offset, std::uint32_t length, std::size_t entry = 0)
{
  const Bytes place = Join({LE(length, 4), LE(offset, 4)});
  // An entry's length lies 8 bytes into it, after the 6-byte file header, hence 14, or 30 for the
  // second entry. The file has the length before the offset, the reverse of this function's
  // parameters.
  std::copy(place.begin(), place.end(), file.begin() + static_cast<std::ptrdiff_t>(14 + 16 * entry));
  return file;
}

Bytes Truncated(Bytes file, std::size_t size)
{
  // The callers pass a size below the current one; a larger size would pad the file with zeros.
  file.resize(size);
  return file;
}

TEST(IconDecoder, RefusesWhatItCannotReadSafely)
{
  // A good file of 22 + 56 = 78 bytes that several cases damage. The huge values are there for
  // sums that wrap in 32 bits: offset 22 plus length 0xFFFFFFFF comes to 21, which would pass a
  // plain comparison with the file's size. The height field is halved before it is judged, so 514
  // means 257 rows, one too many, and 1 means none.
  const Bytes valid = OneEntry(TwentyFourBit3x1);
  const struct {
    const char* name;
    Bytes file;
  } cases[] = {
      {"empty", {}},
      {"a cursor", Join({LE(0, 2), LE(2, 2), Bytes(valid.begin() + 4, valid.end())})},
      {"no entry", Join({LE(0, 2), LE(1, 2), LE(0, 2)})},
      {"directory cut short", Truncated(valid, 20)},
      {"more entries than the directory holds",
          Join({LE(0, 2), LE(1, 2), LE(2, 2), Bytes(valid.begin() + 6, valid.end())})},
      {"entry beyond the end", WithPlace(valid, 22, 1000)},
      {"entry offset beyond the end", WithPlace(valid, 0xFFFFFFFF, 1)},
      {"entry length near 4 GiB", WithPlace(valid, 22, 0xFFFFFFFF)},
      {"empty entry", WithPlace(valid, 22, 0)},
      {"entry overlapping the directory", WithPlace(valid, 4, 40)},
      {"header cut short", OneEntry(Truncated(TwentyFourBit3x1, 30))},
      {"colour rows cut short", OneEntry(Truncated(TwentyFourBit3x1, 45))},
      {"header smaller than its fields", OneEntry(Join({Header(1, 2, 24, 0, 12), Bytes(8, 0)}))},
      {"header larger than the entry", OneEntry(Join({Header(1, 2, 24, 0, 0xFFFFFFF0), Bytes(8, 0)}))},
      {"width 0", OneEntry(Join({Header(0, 2, 24), Bytes(8, 0)}))},
      {"width 257", OneEntry(Join({Header(257, 2, 24), Bytes(2000, 0)}))},
      {"width near 4 GiB", OneEntry(Join({Header(0xFFFFFFFF, 2, 24), Bytes(8, 0)}))},
      {"height 0", OneEntry(Join({Header(1, 1, 24), Bytes(8, 0)}))},
      {"height 257", OneEntry(Join({Header(1, 514, 24), Bytes(4000, 0)}))},
      {"height field near 4 GiB", OneEntry(Join({Header(1, 0xFFFFFFFE, 24), Bytes(8, 0)}))},
      {"palette larger than the entry", OneEntry(Join({Header(1, 2, 8, 0xFFFFFFFF), Bytes(8, 0)}))},
      {"index beyond the palette", OneEntry(Join({Header(1, 2, 8, 1), {1, 2, 3, 0}, {1, 0, 0, 0}, {0, 0, 0, 0}}))},
      {"16 bits", OneEntry(Join({Header(1, 2, 16), Bytes(8, 0)}))},
      {"compressed", OneEntry(Join({Header(1, 2, 24, 0, 40, 1), Bytes(8, 0)}))},
      {"PNG header cut short", OneEntry(Truncated(PngHeader(32, 32), 20))},
      {"PNG 0 wide", OneEntry(PngHeader(0, 32))},
      {"PNG 257 high", OneEntry(PngHeader(32, 257))},
      {"PNG of 100000 x 100000", OneEntry(PngHeader(100000, 100000))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THROW(DecodeIcon(c.file), EInvalidGraphic);
  }
}

// The chosen entry's data is the smaller entry's.
TEST(IconDecoder, EntriesMayShareTheirData)
{
  // The images start at 38 and 94. The second entry, chosen for its side of 32, is pointed at 38,
  // so the result is 3 pixels wide, as the header found there says, and not 2.
  const Bytes file = IconFile({{16, 24, TwentyFourBit3x1}, {32, 1, OneBit2x2}});
  const TIconImage image = DecodeIcon(WithPlace(file, 38, static_cast<std::uint32_t>(TwentyFourBit3x1.size()), 1));
  EXPECT_EQ(image.width, 3);
  EXPECT_EQ(image.pixels, (Bytes{1, 2, 3, 255, 4, 5, 6, 0, 7, 8, 9, 255}));
}

}
