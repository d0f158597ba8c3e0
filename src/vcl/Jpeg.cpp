/*
 * Loads and stores JPEG pictures, keeping the compressed stream beside the pixels. Loading first
 * looks in the list handed over by the innermost living TJpegHandOver, and decodes on the spot
 * only when the stream is not there. Pixels taken from the list may still be in the making, so
 * they are collected when first needed.
 */
#include "vcl/Jpeg.h"

#include <algorithm>
#include <string_view>

namespace {

std::vector<TDecodedAhead>* handedOver = nullptr;

// Matches by address and length, not content, and removes the entry: a second load of the same
// stream decodes it afresh.
std::optional<TDecodedAhead> TakeDecodedAhead(std::span<const std::uint8_t> jpeg)
{
  if (handedOver == nullptr)
    return std::nullopt;
  const auto found = std::find_if(handedOver->begin(), handedOver->end(),
      [jpeg](const TDecodedAhead& ahead) { return ahead.stream == jpeg.data() && ahead.size == jpeg.size(); });
  if (found == handedOver->end())
    return std::nullopt;
  TDecodedAhead taken = std::move(*found);
  handedOver->erase(found);
  return taken;
}

std::span<const std::uint8_t> StreamOf(std::span<const std::uint8_t> data)
{
  if (data.size() < 4)
    throw EJPEG("JPEG data is too short");
  // Bytes after the stated length are ignored.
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

std::vector<std::uint8_t> TJPEGImage::SaveToData() const
{
  const auto length = static_cast<std::uint32_t>(stream_.size());
  std::vector<std::uint8_t> data{static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(length >> 8),
      static_cast<std::uint8_t>(length >> 16), static_cast<std::uint8_t>(length >> 24)};
  data.insert(data.end(), stream_.begin(), stream_.end());
  return data;
}

std::optional<std::span<const std::uint8_t>> TJPEGImage::StoredStream(std::span<const std::uint8_t> picture)
{
  // The stored name is a length byte, then its characters, compared without regard to case.
  constexpr std::string_view name = "TJPEGImage";
  if (picture.empty() || picture[0] != name.size() || picture.size() < name.size() + 1 ||
      !SameText(std::string_view(reinterpret_cast<const char*>(picture.data() + 1), name.size()), name))
    return std::nullopt;
  return StreamOf(picture.subspan(name.size() + 1));
}

void TJPEGImage::LoadFromStream(std::span<const std::uint8_t> jpeg)
{
  std::optional<TDecodedAhead> ahead = TakeDecodedAhead(jpeg);
  if (ahead) {
    // Drops the old picture's pixels; until the new ones are collected, the size comes from the
    // hand-over.
    image_.Adopt(0, 0, {});
    pixels_ahead_ = std::move(ahead->pixels);
    width_ahead_ = ahead->width;
    height_ahead_ = ahead->height;
  } else {
    // Decoding comes before any member changes, so a failure leaves the old picture whole.
    TDecodedJpeg decoded = DecodeJpeg(jpeg);
    pixels_ahead_ = {};
    image_.Adopt(decoded.width, decoded.height, std::move(decoded.pixels));
  }
  stream_.assign(jpeg.begin(), jpeg.end());
  Changed();
}

TBitmap& TJPEGImage::Pixels() const
{
  // get() waits, rethrows a decoding error and leaves the future invalid, so later calls go
  // straight to the bitmap.
  if (pixels_ahead_.valid()) {
    TDecodedJpeg decoded = pixels_ahead_.get();
    image_.Adopt(decoded.width, decoded.height, std::move(decoded.pixels));
  }
  return image_;
}

std::unique_ptr<TGraphic> TJPEGImage::Clone() const
{
  auto copy = std::make_unique<TJPEGImage>();
  copy->stream_ = stream_;
  // A future cannot be copied, so cloning waits for the pixels.
  copy->image_.Assign(&Pixels());
  copy->SetTransparent(Transparent());
  return copy;
}

// Hand-overs nest, and must end in reverse order for the right list to return.
TJpegHandOver::TJpegHandOver(std::vector<TDecodedAhead>& decoded) : previous_(handedOver)
{
  handedOver = &decoded;
}

TJpegHandOver::~TJpegHandOver()
{
  handedOver = previous_;
}
