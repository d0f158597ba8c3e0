/*
 * Checks the JPEG and icon writers, the desktop icon drawings and the board photo by reading their
 * output back with other code. libjpeg reports how a JPEG stream is built, Qt decodes JPEG and ICO
 * pixels, and an XML reader redraws the SVG. The pictures fed to the writers are generated
 * identically on each call, so sizes and pixels can be compared between separate encodes. main
 * creates the Qt application before any test runs.
 */
#include "BoardPhoto.h"
#include "IconWriter.h"
#include "JpegWriter.h"

#include <QColorSpace>
#include <QGuiApplication>
#include <QPainter>
#include <QXmlStreamReader>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <random>

namespace {

struct JpegFacts {
  int width = 0;
  int height = 0;
  J_COLOR_SPACE colourSpace = JCS_UNKNOWN;
  int components = 0;
  bool fullResolutionChroma = false;
  bool progressive = false;
  int scans = 0;
  int jfifMajor = 0;
  int jfifMinor = 0;
  int densityUnit = 0;
  int xDensity = 0;
  int yDensity = 0;
  jpeg::Bytes iccProfile;
};

// Owns a libjpeg decoder whose header has already been read. It cannot be copied, because info
// points at the errors member beside it and the destructor releases libjpeg's memory. The stream
// must outlive the object, since the memory source reads from it without copying.
class Decompressor {
public:
  explicit Decompressor(const jpeg::Bytes& stream)
  {
    // The error manager has to be in place first, as jpeg_create_decompress may already report
    // through it.
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, stream.data(), static_cast<unsigned long>(stream.size()));
    // APP2 markers carry the ICC profile. libjpeg drops them unless told to keep them before the
    // header is read.
    jpeg_save_markers(&info, JPEG_APP0 + 2, 0xFFFF);
    jpeg_read_header(&info, TRUE);
  }
  ~Decompressor() { jpeg_destroy_decompress(&info); }
  Decompressor(const Decompressor&) = delete;
  Decompressor& operator=(const Decompressor&) = delete;

  jpeg_decompress_struct info{};

private:
  jpeg_error_mgr errors{};
};

jpeg::Bytes readIcc(jpeg_decompress_struct& info)
{
  JOCTET* data = nullptr;
  unsigned int length = 0;
  // Works only on markers saved while reading the header. On success libjpeg hands over a
  // malloc'ed buffer, which must be freed here; without a profile the result is empty.
  if (!jpeg_read_icc_profile(&info, &data, &length))
    return {};
  jpeg::Bytes profile(data, data + length);
  std::free(data);
  return profile;
}

// The header reaches the first scan; every further one is reported while
// the buffered decoder consumes the stream.
int countScans(jpeg_decompress_struct& info)
{
  // Must be set before jpeg_start_decompress, which would otherwise read all scans of a
  // progressive file itself and leave none to count.
  info.buffered_image = TRUE;
  jpeg_start_decompress(&info);
  int scans = 1;
  // Only the start of a scan adds one; finished rows and finished scans add nothing.
  for (int status = jpeg_consume_input(&info); status != JPEG_REACHED_EOI; status = jpeg_consume_input(&info))
    scans += status == JPEG_REACHED_SOS;
  return scans;
}

JpegFacts inspect(const jpeg::Bytes& stream)
{
  Decompressor d(stream);
  jpeg_decompress_struct& info = d.info;
  JpegFacts facts;
  facts.width = int(info.image_width);
  facts.height = int(info.image_height);
  facts.colourSpace = info.jpeg_color_space;
  facts.components = info.num_components;
  // Full resolution means that every component is sampled 1x1. A file with 2x2 luma, the usual
  // chroma halving, turns this false.
  facts.fullResolutionChroma = true;
  for (int c = 0; c < info.num_components; ++c)
    facts.fullResolutionChroma &= info.comp_info[c].h_samp_factor == 1 && info.comp_info[c].v_samp_factor == 1;
  facts.progressive = info.progressive_mode;
  facts.jfifMajor = info.JFIF_major_version;
  facts.jfifMinor = info.JFIF_minor_version;
  facts.densityUnit = info.density_unit;
  facts.xDensity = info.X_density;
  facts.yDensity = info.Y_density;
  facts.iccProfile = readIcc(info);
  // Comes last because it starts decompression and runs through the stream to its end.
  facts.scans = countScans(info);
  return facts;
}

QImage decode(const jpeg::Bytes& stream)
{
  // Data that cannot be decoded gives a null image, which the callers' size checks catch.
  return QImage::fromData(stream.data(), int(stream.size()), "JPG").convertToFormat(QImage::Format_RGB32);
}

// Busy enough to compress like a photograph, with flat colour blocks that
// expose a swapped channel or a flipped row order.
QImage testPicture()
{
  QImage image(600, 414, QImage::Format_RGB32);
  // The fixed seed makes each call return the same picture, which the size comparisons in the
  // budget test rely on.
  std::mt19937 rng(7);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const int grain = int(rng() % 24);
      image.setPixel(x, y, qRgb(90 + grain, 120 + (x * y) % 40, 60 + grain));
    }
  QPainter p(&image);
  // The red block fills the top left corner and the blue one the bottom right, as 480 + 120 = 600
  // and 314 + 100 = 414.
  p.fillRect(0, 0, 120, 100, QColor(220, 30, 30));
  p.fillRect(480, 314, 120, 100, QColor(30, 40, 210));
  return image;
}

jpeg::Bytes testProfile()
{
  const QByteArray profile = QColorSpace(QColorSpace::SRgb).iccProfile();
  return jpeg::Bytes(profile.begin(), profile.end());
}

TEST(JpegWriter, WritesTheFormatTheBoardImageExpects)
{
  const jpeg::Bytes profile = testProfile();
  // An empty profile would make the final comparison pass even if none had been embedded.
  ASSERT_FALSE(profile.empty());
  const JpegFacts facts = inspect(jpeg::encode(testPicture(), 80, profile));

  EXPECT_EQ(facts.width, 600);
  EXPECT_EQ(facts.height, 414);
  EXPECT_EQ(facts.colourSpace, JCS_YCbCr);
  EXPECT_EQ(facts.components, 3);
  EXPECT_TRUE(facts.fullResolutionChroma);
  EXPECT_TRUE(facts.progressive);
  // Ten is the length of libjpeg's standard progressive script for YCbCr.
  EXPECT_EQ(facts.scans, 10);
  EXPECT_EQ(facts.jfifMajor, 1);
  EXPECT_EQ(facts.jfifMinor, 1);
  EXPECT_EQ(facts.densityUnit, 1);
  EXPECT_EQ(facts.xDensity, 180);
  EXPECT_EQ(facts.yDensity, 180);
  EXPECT_EQ(facts.iccProfile, profile);
}

TEST(JpegWriter, DecodesBackToThePicture)
{
  const QImage picture = testPicture();
  const QImage decoded = decode(jpeg::encode(picture, 95, testProfile()));
  ASSERT_EQ(decoded.size(), picture.size());

  // The centres of the red and blue blocks, then a point in the noisy background. The tolerance of
  // 12 allows for compression loss, while swapping red and blue would shift a block's channels by
  // well over 100.
  const QPoint probes[] = {{60, 50}, {540, 364}, {300, 200}};
  for (const QPoint& at : probes) {
    const QRgb want = picture.pixel(at);
    const QRgb got = decoded.pixel(at);
    EXPECT_NEAR(qRed(got), qRed(want), 12) << at.x() << "," << at.y();
    EXPECT_NEAR(qGreen(got), qGreen(want), 12) << at.x() << "," << at.y();
    EXPECT_NEAR(qBlue(got), qBlue(want), 12) << at.x() << "," << at.y();
  }
}

TEST(JpegWriter, BudgetGetsTheHighestQualityThatFits)
{
  const QImage picture = testPicture();
  const jpeg::Bytes profile = testProfile();
  // The budget is the exact size at quality 70, so at least that quality must fit.
  const std::size_t budget = jpeg::encode(picture, 70, profile).size();

  const jpeg::Encoded fitted = jpeg::encodeWithin(picture, budget, profile);
  EXPECT_LE(fitted.stream.size(), budget);
  EXPECT_GE(fitted.quality, 70);
  // Stops here at 100, because the next check encodes at one quality step higher.
  ASSERT_LT(fitted.quality, 100);
  EXPECT_GT(jpeg::encode(picture, fitted.quality + 1, profile).size(), budget);

  EXPECT_THROW(jpeg::encodeWithin(picture, 1000, profile), std::runtime_error);
}

// Every palette colour at every nibble position, with transparent pixels in
// both halves of a byte and across mask bytes.
QImage everyColourIcon()
{
  constexpr QRgb palette[] = {0xFF000000, 0xFF800000, 0xFF008000, 0xFF808000, 0xFF000080, 0xFF800080, 0xFF008080,
      0xFFC0C0C0, 0xFF808080, 0xFFFF0000, 0xFF00FF00, 0xFFFFFF00, 0xFF0000FF, 0xFFFF00FF, 0xFF00FFFF, 0xFFFFFFFF};
  QImage icon(32, 32, QImage::Format_ARGB32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      // The cycle of 17 covers the 16 colours and one transparent slot. Being odd, it shifts each
      // slot between even and odd columns: the transparent one is at x = 16 in row 0 and x = 13 in
      // row 1.
      const int slot = (x + 3 * y) % 17;
      icon.setPixel(x, y, slot == 16 ? 0u : palette[slot]);
    }
  return icon;
}

class IconRoundTrip : public testing::TestWithParam<const char*> {};

TEST_P(IconRoundTrip, QtReadsBackEveryPixel)
{
  const QImage icon = std::string(GetParam()) == "main" ? icon::paintMainIcon() : everyColourIcon();
  const std::vector<unsigned char> file = icon::encodeIco(icon);
  // 6 bytes of file header, 16 of directory entry, 40 of DIB header, 64 of palette, 512 of 4-bit
  // pixels and 128 of mask.
  ASSERT_EQ(file.size(), 766u);

  const QImage read = QImage::fromData(file.data(), int(file.size()), "ICO").convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(read.size(), QSize(32, 32));
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const QRgb want = icon.pixel(x, y);
      const QRgb got = read.pixel(x, y);
      // The colour stored under a transparent pixel is never seen, so only its alpha has to
      // survive.
      if (qAlpha(want) == 0)
        EXPECT_EQ(qAlpha(got), 0) << x << "," << y;
      else
        EXPECT_EQ(got, want) << x << "," << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Icons, IconRoundTrip, testing::Values("main", "every colour"));

TEST(IconWriter, DeclaresOneSixteenColourImage)
{
  const std::vector<unsigned char> file = icon::encodeIco(icon::paintMainIcon());
  // ICO fields are little-endian. The DIB starts at byte 22, after the 6-byte header and one
  // 16-byte directory entry.
  auto word = [&](std::size_t at) { return file[at] | file[at + 1] << 8; };
  EXPECT_EQ(word(2), 1) << "icon resource type";
  EXPECT_EQ(word(4), 1) << "image count";
  EXPECT_EQ(file[6], 32);
  EXPECT_EQ(file[7], 32);
  EXPECT_EQ(file[8], 16) << "colour count";
  EXPECT_EQ(word(12), 4) << "bits per pixel in the directory";
  EXPECT_EQ(word(22 + 8), 64) << "DIB height covers colour plane and mask";
  EXPECT_EQ(word(22 + 14), 4) << "bits per pixel in the DIB";
}

TEST(IconWriter, RejectsWhatAFourBitIconCannotHold)
{
  QImage offPalette = icon::paintMainIcon();
  offPalette.setPixel(16, 16, qRgb(1, 2, 3));
  EXPECT_THROW(icon::encodeIco(offPalette), std::invalid_argument);

  // Black is a palette colour, so only the size can cause this rejection.
  QImage small(16, 16, QImage::Format_ARGB32);
  small.fill(Qt::black);
  EXPECT_THROW(icon::encodeIco(small), std::invalid_argument);
}

TEST(DesktopIcons, EnlargeEveryPixelToABlock)
{
  const QImage small = icon::paintMainIcon();
  const QImage large = icon::paintMainIcon(4);
  ASSERT_EQ(large.size(), QSize(128, 128));
  // Integer division maps each 4x4 block to one source pixel: columns 4 to 7 all read column 1.
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x)
      ASSERT_EQ(large.pixel(x, y), small.pixel(x / 4, y / 4)) << x << "," << y;
}

// Paints the SVG's rectangles the way a renderer at 32 px would.
QImage rasteriseRects(const std::string& svg)
{
  QImage image(32, 32, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  QXmlStreamReader xml(QByteArray::fromStdString(svg));
  while (xml.readNextStartElement()) {
    // Continuing without skipping makes the next read descend into the children of svg.
    if (xml.name() == u"svg")
      continue;
    EXPECT_EQ(xml.name(), u"rect");
    const auto a = xml.attributes();
    p.fillRect(QRect(a.value("x").toInt(), a.value("y").toInt(), a.value("width").toInt(), a.value("height").toInt()),
        QColor(a.value("fill").toString()));
    // Moves past the end of this rect. Otherwise the next read would meet its end tag, return
    // false and end the loop after one rectangle.
    xml.skipCurrentElement();
  }
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  return image;
}

TEST(DesktopIcons, ScalableOutlineShowsTheWindowIcon)
{
  EXPECT_EQ(rasteriseRects(icon::mainIconSvg()), icon::paintMainIcon());
}

// The outputs are committed, so regenerating them must give the same bytes.
TEST(BoardPhoto, IsTheSameOnEveryRun)
{
  const QImage first = paintBoardPhoto();
  EXPECT_EQ(first.size(), QSize(600, 414));
  EXPECT_EQ(first, paintBoardPhoto());
}

}

int main(int argc, char** argv)
{
  // Unlike the command-line tools, this does not select the offscreen platform, so without a
  // display QT_QPA_PLATFORM must be set by the caller.
  QGuiApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
