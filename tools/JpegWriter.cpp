/*
 * Compresses a QImage into a JPEG held in memory and, when given a size limit, repeats this at
 * falling quality until the result fits. encode converts the pixels, sets up a fresh Compressor,
 * then takes its info through configure, the start call, the ICC profile, the rows and the finish
 * call. libjpeg needs that order, and result is only complete after the finish.
 */
#include "JpegWriter.h"

#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <stdexcept>
#include <string>
#include <utility>

namespace jpeg {
namespace {

constexpr int dotsPerInch = 180;

// Owns the compressor and its in-memory destination. libjpeg's default error
// handler prints and exits, which is the right end for a tool run by hand.
class Compressor {
public:
  Compressor()
  {
    // The error manager goes in before jpeg_create_compress, which already reports through it.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
  }
  ~Compressor()
  {
    jpeg_destroy_compress(&info);
    // jpeg_mem_dest allocates the buffer with malloc and leaves freeing it to the caller.
    std::free(buffer);
  }
  Compressor(const Compressor&) = delete;
  Compressor& operator=(const Compressor&) = delete;

  jpeg_compress_struct info{};
  Bytes result() const { return Bytes(buffer, buffer + size); }

private:
  jpeg_error_mgr errors{};
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
};

void configure(jpeg_compress_struct& info, const QImage& image, int quality)
{
  info.image_width = JDIMENSION(image.width());
  info.image_height = JDIMENSION(image.height());
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // Derives its settings from in_color_space, so the fields above must be set first and the
  // overrides below come after.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  for (int c = 0; c < info.num_components; ++c) {
    info.comp_info[c].h_samp_factor = 1;
    info.comp_info[c].v_samp_factor = 1;
  }
  jpeg_simple_progression(&info);
  info.write_JFIF_header = TRUE;
  info.JFIF_major_version = 1;
  info.JFIF_minor_version = 1;
  info.density_unit = 1;
  info.X_density = dotsPerInch;
  info.Y_density = dotsPerInch;
}

void writeRows(jpeg_compress_struct& info, const QImage& rgb)
{
  while (info.next_scanline < info.image_height) {
    auto* row = const_cast<JSAMPLE*>(rgb.constScanLine(int(info.next_scanline)));
    jpeg_write_scanlines(&info, &row, 1);
  }
}

}

Bytes encode(const QImage& image, int quality, const Bytes& iccProfile)
{
  const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
  Compressor compressor;
  configure(compressor.info, rgb, quality);
  jpeg_start_compress(&compressor.info, TRUE);
  jpeg_write_icc_profile(&compressor.info, iccProfile.data(), unsigned(iccProfile.size()));
  writeRows(compressor.info, rgb);
  jpeg_finish_compress(&compressor.info);
  return compressor.result();
}

Encoded encodeWithin(const QImage& image, std::size_t maxBytes, const Bytes& iccProfile)
{
  // Each step compresses the source image anew; a stream of exactly maxBytes is accepted, and
  // quality 0 is not tried.
  for (int quality = 100; quality > 0; --quality) {
    Bytes stream = encode(image, quality, iccProfile);
    if (stream.size() <= maxBytes)
      return {std::move(stream), quality};
  }
  throw std::runtime_error("the photograph does not fit in " + std::to_string(maxBytes) + " bytes at any quality");
}

}
