#include "vcl/JpegDecoder.h"
#include "vcl/Jpeg.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <ostream>
#include <string>

#include <jerror.h>
#include <jpeglib.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

const Bytes& BoardPhoto()
{
  static const Bytes photo = [] {
    std::ifstream in(BOARD_JPEG_PATH, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }();
  return photo;
}

// libjpeg left at its defaults, which are djpeg's, and the pixel layout done
// here by hand: an independent decode to compare with.
Bytes ReferenceDecode(const Bytes& jpeg)
{
  jpeg_decompress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, jpeg.data(), jpeg.size());
  jpeg_read_header(&info, TRUE);
  jpeg_start_decompress(&info);
  const int components = info.output_components;
  const bool grey = components == 1;
  Bytes row(std::size_t{info.output_width} * components);
  Bytes bgr0;
  while (info.output_scanline < info.output_height) {
    JSAMPROW rowPointer = row.data();
    jpeg_read_scanlines(&info, &rowPointer, 1);
    for (std::size_t i = 0; i < row.size(); i += components)
      bgr0.insert(bgr0.end(), {row[grey ? i : i + 2], row[grey ? i : i + 1], row[i], 0});
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return bgr0;
}

struct SyntheticImage {
  const char* name;
  int width;
  int height;
  J_COLOR_SPACE inputSpace;
  // Luma sampling factors, chroma staying 1 × 1; colour input only.
  int horizontalLumaSampling;
  int verticalLumaSampling;
};

// Edges and gradients in every channel, so that upsampling and the DCT
// method show in the decoded pixels.
Bytes EncodeSynthetic(const SyntheticImage& image)
{
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = image.width;
  info.image_height = image.height;
  info.in_color_space = image.inputSpace;
  info.input_components = image.inputSpace == JCS_GRAYSCALE ? 1 : image.inputSpace == JCS_RGB ? 3 : 4;
  jpeg_set_defaults(&info);
  if (image.inputSpace == JCS_RGB) {
    info.comp_info[0].h_samp_factor = image.horizontalLumaSampling;
    info.comp_info[0].v_samp_factor = image.verticalLumaSampling;
  }
  jpeg_set_quality(&info, 90, TRUE);
  jpeg_start_compress(&info, TRUE);
  Bytes row(std::size_t(image.width) * info.input_components);
  while (info.next_scanline < info.image_height) {
    const unsigned y = info.next_scanline;
    for (std::size_t i = 0; i < row.size(); ++i) {
      const unsigned x = i / info.input_components;
      const unsigned channel = i % info.input_components;
      row[i] = static_cast<std::uint8_t>(((x / 5 + y / 3) % 2) * 120 + x * (channel + 3) + y * 4);
    }
    JSAMPROW rowPointer = row.data();
    jpeg_write_scanlines(&info, &rowPointer, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  Bytes jpeg(buffer, buffer + size);
  std::free(buffer);
  return jpeg;
}

TEST(JpegDecoder, BoardPhotographMatchesReferenceDecode)
{
  ASSERT_FALSE(BoardPhoto().empty()) << BOARD_JPEG_PATH;
  const TDecodedJpeg image = DecodeJpeg(BoardPhoto());
  EXPECT_EQ(image.width, 600);
  EXPECT_EQ(image.height, 414);
  EXPECT_EQ(image.components, 3);
  EXPECT_TRUE(image.pixels == ReferenceDecode(BoardPhoto()));
}

// A progressive stream is read through before any pixel is made, so that
// its errors come first; a stream of one scan is read as its pixels are.
TEST(JpegDecoder, DecodingInTwoStepsReadsAProgressiveStreamThroughFirst)
{
  TJpegDecoding progressive(BoardPhoto());
  EXPECT_TRUE(progressive.StreamRead());
  EXPECT_EQ(progressive.Width(), 600);
  EXPECT_EQ(progressive.Height(), 414);
  EXPECT_TRUE(progressive.Pixels().pixels == ReferenceDecode(BoardPhoto()));

  Bytes oneScan = EncodeSynthetic({"", 37, 23, JCS_RGB, 2, 2});
  EXPECT_FALSE(TJpegDecoding(oneScan).StreamRead());
  oneScan.resize(oneScan.size() - 40);
  TJpegDecoding cut(oneScan);
  EXPECT_THROW(cut.Pixels(), EJPEG);
}

// An image decoded ahead is taken once, and only by an image loading that
// very stream; equal bytes elsewhere are decoded again. It has its size at
// once and waits for its pixels when they are first wanted.
TEST(JpegImage, TakesAnImageDecodedAheadForItsOwnStreamOnce)
{
  const Bytes& photo = BoardPhoto();
  const Bytes copy = photo;
  std::promise<TDecodedJpeg> pixels;
  std::vector<TDecodedAhead> decoded;
  decoded.push_back(TDecodedAhead{photo.data(), photo.size(), 1, 1, pixels.get_future()});
  const TJpegHandOver handOver(decoded);

  TJPEGImage elsewhere;
  elsewhere.LoadFromStream(copy);
  EXPECT_EQ(elsewhere.Width(), 600);
  TJPEGImage taking;
  taking.LoadFromStream(photo);
  ASSERT_EQ(taking.Width(), 1);
  ASSERT_EQ(taking.Height(), 1);
  pixels.set_value(TDecodedJpeg{1, 1, 3, {1, 2, 3, 0}});
  EXPECT_EQ(taking.Bitmap().ScanLine(0)[2], 3);
  TJPEGImage again;
  again.LoadFromStream(photo);
  EXPECT_EQ(again.Width(), 600);
}

void PrintTo(const SyntheticImage& image, std::ostream* out)
{
  *out << image.name;
}

class SyntheticJpeg : public testing::TestWithParam<SyntheticImage> {};

TEST_P(SyntheticJpeg, MatchesReferenceDecode)
{
  const Bytes jpeg = EncodeSynthetic(GetParam());
  const TDecodedJpeg image = DecodeJpeg(jpeg);
  EXPECT_EQ(image.width, GetParam().width);
  EXPECT_EQ(image.height, GetParam().height);
  EXPECT_EQ(image.components, GetParam().inputSpace == JCS_GRAYSCALE ? 1 : 3);
  EXPECT_TRUE(image.pixels == ReferenceDecode(jpeg));
}

// Odd sizes leave partial blocks and partial chroma samples at the edges.
INSTANTIATE_TEST_SUITE_P(JpegDecoder, SyntheticJpeg,
    testing::Values(SyntheticImage{"Grey", 37, 23, JCS_GRAYSCALE, 1, 1},
        SyntheticImage{"Colour420", 37, 23, JCS_RGB, 2, 2}, SyntheticImage{"Colour422", 41, 19, JCS_RGB, 2, 1}),
    [](const auto& param) { return std::string(param.param.name); });

// Offset of the first marker segment of the given type, walking the headers.
std::size_t SegmentOffset(const Bytes& jpeg, std::uint8_t marker)
{
  std::size_t offset = 2;
  while (jpeg.at(offset + 1) != marker)
    offset += 2 + jpeg.at(offset + 2) * 256 + jpeg.at(offset + 3);
  return offset;
}

Bytes Truncated(std::size_t size)
{
  return Bytes(BoardPhoto().begin(), BoardPhoto().begin() + size);
}

Bytes WithByte(std::size_t offset, std::uint8_t value)
{
  Bytes jpeg = BoardPhoto();
  jpeg.at(offset) = value;
  return jpeg;
}

// The photograph is progressive; its frame header holds precision, height, width.
std::size_t FrameOffset()
{
  return SegmentOffset(BoardPhoto(), 0xC2);
}

Bytes WithDimensions(unsigned width, unsigned height)
{
  Bytes jpeg = BoardPhoto();
  const std::size_t frame = FrameOffset();
  jpeg.at(frame + 5) = height >> 8;
  jpeg.at(frame + 6) = height & 0xFF;
  jpeg.at(frame + 7) = width >> 8;
  jpeg.at(frame + 8) = width & 0xFF;
  return jpeg;
}

std::string LibraryError(int code, const std::string& text)
{
  return "JPEG error #" + std::to_string(code) + ": " + text;
}

struct BadInput {
  const char* name;
  std::function<Bytes()> make;
  std::string message;
};

void PrintTo(const BadInput& input, std::ostream* out)
{
  *out << input.name;
}

const std::string PrematureEnd = "Premature end of JPEG data";

class BadJpeg : public testing::TestWithParam<BadInput> {};

// Decoding in two steps raises the same, before any pixel is made: every
// bad stream here is the progressive photograph's or fails in its header.
TEST_P(BadJpeg, RaisesEJPEGWithClearMessage)
{
  const Bytes jpeg = GetParam().make();
  for (const bool inTwoSteps : {false, true}) {
    try {
      if (inTwoSteps)
        TJpegDecoding{jpeg};
      else
        DecodeJpeg(jpeg);
      ADD_FAILURE() << "decoded without error" << (inTwoSteps ? " in two steps" : "");
    } catch (const EJPEG& e) {
      EXPECT_EQ(e.Message(), GetParam().message);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(JpegDecoder, BadJpeg,
    testing::Values(BadInput{"Empty", [] { return Bytes{}; }, "Not a JPEG image"},
        BadInput{"PngSignature",
            [] {
              return Bytes{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
            },
            "Not a JPEG image"},
        BadInput{"StartMarkerOnly", [] { return Truncated(2); }, PrematureEnd},
        BadInput{"CutInProfile", [] { return Truncated(SegmentOffset(BoardPhoto(), 0xE2) + 100); }, PrematureEnd},
        BadInput{"CutAfterFrameHeader", [] { return Truncated(FrameOffset() + 19); }, PrematureEnd},
        BadInput{"CutMidScan", [] { return Truncated(BoardPhoto().size() / 2); }, PrematureEnd},
        BadInput{"CutBeforeEndMarker", [] { return Truncated(BoardPhoto().size() - 2); }, PrematureEnd},
        BadInput{"UnknownMarker", [] { return WithByte(SegmentOffset(BoardPhoto(), 0xDB) + 1, 0x02); },
            LibraryError(JERR_UNKNOWN_MARKER, "Unsupported marker type 0x02")},
        BadInput{"TwelveBitPrecision", [] { return WithByte(FrameOffset() + 4, 12); },
            LibraryError(JERR_BAD_PRECISION, "Unsupported JPEG data precision 12")},
        BadInput{"ZeroWidth", [] { return WithDimensions(0, 414); },
            LibraryError(JERR_EMPTY_IMAGE, "Empty JPEG image (DNL not supported)")},
        BadInput{
            "SideTooLong", [] { return WithDimensions(MaxJpegSide + 1, 1); }, "JPEG image too large: 16385 x 1 pixels"},
        BadInput{"AreaTooLarge", [] { return WithDimensions(MaxJpegSide, MaxJpegSide); },
            "JPEG image too large: 16384 x 16384 pixels"},
        BadInput{"Cmyk",
            [] {
              return EncodeSynthetic({"", 16, 16, JCS_CMYK, 1, 1});
            },
            "CMYK JPEG images are not supported"}),
    [](const auto& param) { return std::string(param.param.name); });

// Whatever a damaged byte does, the decoder either decodes or raises EJPEG:
// never a crash, an exit or (under the sanitizers) a leak.
TEST(JpegDecoder, DamagedBytesDecodeOrRaise)
{
  const std::size_t size = BoardPhoto().size();
  for (std::size_t offset = 2; offset < size; offset += size / 61) {
    const Bytes jpeg = WithByte(offset, BoardPhoto()[offset] ^ 0xA5);
    try {
      EXPECT_EQ(DecodeJpeg(jpeg).pixels.size(), 600u * 414 * 4) << "at " << offset;
    } catch (const EJPEG&) {}
  }
}

} // namespace
