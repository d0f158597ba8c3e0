#include "vcl/Jpeg.h"

void TJPEGImage::LoadFromData(std::span<const std::uint8_t> data)
{
  if (data.size() < 4)
    throw EJPEG("JPEG data is too short");
  const std::uint32_t length = data[0] | (data[1] << 8) | (data[2] << 16) | (std::uint32_t{data[3]} << 24);
  if (length > data.size() - 4)
    throw EJPEG("JPEG data is shorter than its stored length");
  LoadFromStream(data.subspan(4, length));
}

void TJPEGImage::LoadFromStream(std::span<const std::uint8_t> jpeg)
{
  TDecodedJpeg decoded = DecodeJpeg(jpeg);
  stream_.assign(jpeg.begin(), jpeg.end());
  image_.Adopt(decoded.width, decoded.height, std::move(decoded.pixels));
  Changed();
}

std::unique_ptr<TGraphic> TJPEGImage::Clone() const
{
  auto copy = std::make_unique<TJPEGImage>();
  copy->stream_ = stream_;
  copy->image_.Assign(const_cast<TBitmap*>(&image_));
  copy->SetTransparent(Transparent());
  return copy;
}
