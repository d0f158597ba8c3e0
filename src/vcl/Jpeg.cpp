#include "vcl/Jpeg.h"

#include <algorithm>
#include <string_view>

namespace {

std::vector<TDecodedAhead>* handedOver = nullptr;

std::optional<TDecodedJpeg> TakeDecodedAhead(std::span<const std::uint8_t> jpeg)
{
  if (handedOver == nullptr)
    return std::nullopt;
  const auto found = std::find_if(handedOver->begin(), handedOver->end(),
      [jpeg](const TDecodedAhead& ahead) { return ahead.stream == jpeg.data() && ahead.size == jpeg.size(); });
  if (found == handedOver->end())
    return std::nullopt;
  TDecodedJpeg taken = std::move(found->image);
  handedOver->erase(found);
  return taken;
}

std::span<const std::uint8_t> StreamOf(std::span<const std::uint8_t> data)
{
  if (data.size() < 4)
    throw EJPEG("JPEG data is too short");
  const std::uint32_t length = data[0] | (data[1] << 8) | (data[2] << 16) | (std::uint32_t{data[3]} << 24);
  if (length > data.size() - 4)
    throw EJPEG("JPEG data is shorter than its stored length");
  return data.subspan(4, length);
}

}

void TJPEGImage::LoadFromData(std::span<const std::uint8_t> data)
{
  LoadFromStream(StreamOf(data));
}

std::optional<std::span<const std::uint8_t>> TJPEGImage::StoredStream(std::span<const std::uint8_t> picture)
{
  constexpr std::string_view name = "TJPEGImage";
  if (picture.empty() || picture[0] != name.size() || picture.size() < name.size() + 1 ||
      !SameText(std::string_view(reinterpret_cast<const char*>(picture.data() + 1), name.size()), name))
    return std::nullopt;
  return StreamOf(picture.subspan(name.size() + 1));
}

void TJPEGImage::LoadFromStream(std::span<const std::uint8_t> jpeg)
{
  std::optional<TDecodedJpeg> ahead = TakeDecodedAhead(jpeg);
  TDecodedJpeg decoded = ahead ? std::move(*ahead) : DecodeJpeg(jpeg);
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

TJpegHandOver::TJpegHandOver(std::vector<TDecodedAhead>& decoded) : previous_(handedOver)
{
  handedOver = &decoded;
}

TJpegHandOver::~TJpegHandOver()
{
  handedOver = previous_;
}
