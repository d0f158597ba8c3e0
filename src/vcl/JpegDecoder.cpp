#include "vcl/JpegDecoder.h"

#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <string>

#include <jerror.h>
#include <jpeglib.h>

namespace {

// libjpeg is C and must not be unwound by a C++ exception: a fatal error
// longjmps back to the call that entered the library, which then throws.
struct ErrorManager {
  jpeg_error_mgr base; // first, so that libjpeg's pointer leads back here
  std::jmp_buf landing;
  bool truncated;
  int code;
  char message[JMSG_LENGTH_MAX];
};

ErrorManager& ErrorsOf(j_common_ptr info)
{
  return *reinterpret_cast<ErrorManager*>(info->err);
}

[[noreturn]] void LeaveOnError(j_common_ptr info)
{
  ErrorManager& errors = ErrorsOf(info);
  errors.code = errors.base.msg_code;
  errors.base.format_message(info, errors.message);
  std::longjmp(errors.landing, 1);
}

// libjpeg only warns at the end of the data and decodes on with a made-up
// end of image; we want a truncated picture refused, not shown half grey.
void LeaveOnEndOfData(j_common_ptr info, int level)
{
  ErrorManager& errors = ErrorsOf(info);
  if (level < 0 && errors.base.msg_code == JWRN_JPEG_EOF) {
    errors.truncated = true;
    std::longjmp(errors.landing, 1);
  }
}

void StaySilent(j_common_ptr)
{}

bool StartsWithImageMarker(std::span<const std::uint8_t> data)
{
  return data.size() >= 2 && data[0] == 0xFF && data[1] == 0xD8;
}

// libjpeg's own fourth byte is undefined; our bitmaps expect 0.
void ClearFourthBytes(std::vector<std::uint8_t>& pixels)
{
  for (std::size_t i = 3; i < pixels.size(); i += 4)
    pixels[i] = 0;
}

} // namespace

class TJpegDecompressor {
public:
  TJpegDecompressor()
  {
    info_.err = jpeg_std_error(&errors_.base);
    errors_.base.error_exit = LeaveOnError;
    errors_.base.emit_message = LeaveOnEndOfData;
    errors_.base.output_message = StaySilent;
  }
  TJpegDecompressor(const TJpegDecompressor&) = delete;
  TJpegDecompressor& operator=(const TJpegDecompressor&) = delete;
  // Also right after a failed or skipped create: destroy frees only what exists.
  ~TJpegDecompressor() { jpeg_destroy_decompress(&info_); }

  void ReadHeader(std::span<const std::uint8_t> data)
  {
    Guarded([this, data] {
      jpeg_create_decompress(&info_);
      jpeg_mem_src(&info_, data.data(), data.size());
      jpeg_read_header(&info_, TRUE);
    });
    RejectUnsupported();
    info_.out_color_space = JCS_EXT_BGRX;
    info_.dct_method = JDCT_ISLOW;
    info_.do_fancy_upsampling = TRUE;
  }

  // A stream of several scans is read through here.
  void Start()
  {
    Guarded([this] { jpeg_start_decompress(&info_); });
  }

  bool StreamRead() { return jpeg_input_complete(&info_) == TRUE; }
  int Width() const { return static_cast<int>(info_.output_width); }
  int Height() const { return static_cast<int>(info_.output_height); }

  TDecodedJpeg Pixels()
  {
    TDecodedJpeg image{
        static_cast<int>(info_.output_width), static_cast<int>(info_.output_height), info_.num_components, {}};
    image.pixels.resize(RowBytes() * info_.output_height);
    Guarded([this, &image] {
      ReadRows(image.pixels.data());
      jpeg_finish_decompress(&info_);
    });
    ClearFourthBytes(image.pixels);
    return image;
  }

private:
  // A longjmp skips only the call's frames and libjpeg's, none of which
  // holds an object with a destructor.
  template <typename Call>
  void Guarded(Call call)
  {
    if (setjmp(errors_.landing) != 0)
      throw EJPEG(FailureMessage());
    call();
  }

  std::string FailureMessage() const
  {
    if (errors_.truncated)
      return "Premature end of JPEG data";
    return "JPEG error #" + std::to_string(errors_.code) + ": " + errors_.message;
  }

  void RejectUnsupported() const
  {
    if (info_.jpeg_color_space == JCS_CMYK || info_.jpeg_color_space == JCS_YCCK)
      throw EJPEG("CMYK JPEG images are not supported");
    const std::size_t width = info_.image_width;
    const std::size_t height = info_.image_height;
    if (width > MaxJpegSide || height > MaxJpegSide || width * height * 4 > MaxJpegPixelBytes)
      throw EJPEG("JPEG image too large: " + std::to_string(width) + " x " + std::to_string(height) + " pixels");
  }

  std::size_t RowBytes() const { return std::size_t{info_.output_width} * 4; }

  void ReadRows(std::uint8_t* pixels)
  {
    while (info_.output_scanline < info_.output_height) {
      JSAMPROW row = pixels + RowBytes() * info_.output_scanline;
      jpeg_read_scanlines(&info_, &row, 1);
    }
  }

  ErrorManager errors_{};
  jpeg_decompress_struct info_{};
};

TDecodedJpeg DecodeJpeg(std::span<const std::uint8_t> data)
{
  return TJpegDecoding(data).Pixels();
}

TJpegDecoding::TJpegDecoding(std::span<const std::uint8_t> data) : stream_(data.begin(), data.end())
{
  if (!StartsWithImageMarker(stream_))
    throw EJPEG("Not a JPEG image");
  decompressor_ = std::make_unique<TJpegDecompressor>();
  decompressor_->ReadHeader(stream_);
  decompressor_->Start();
}

TJpegDecoding::~TJpegDecoding() = default;

bool TJpegDecoding::StreamRead() const
{
  return decompressor_->StreamRead();
}

int TJpegDecoding::Width() const
{
  return decompressor_->Width();
}

int TJpegDecoding::Height() const
{
  return decompressor_->Height();
}

TDecodedJpeg TJpegDecoding::Pixels()
{
  return decompressor_->Pixels();
}
