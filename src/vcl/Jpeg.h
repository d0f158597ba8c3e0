#pragma once

#include "vcl/Graphics.h"
#include "vcl/JpegDecoder.h"

// A JPEG image: keeps its stream and draws the decoded pixels.
class TJPEGImage : public TGraphic {
  VCL_CLASS(TJPEGImage)
public:
  int Width() const override { return image_.Width(); }
  int Height() const override { return image_.Height(); }
  void Draw(TCanvas& canvas, const TRect& rect) override { image_.Draw(canvas, rect); }
  // The stored form: a 32-bit little-endian length, then the JPEG stream.
  void LoadFromData(std::span<const std::uint8_t> data) override;
  void LoadFromStream(std::span<const std::uint8_t> jpeg);
  std::unique_ptr<TGraphic> Clone() const override;
  const std::vector<std::uint8_t>& Stream() const { return stream_; }
  // The decoded pixels, in the layout of a 32-bit bitmap.
  const TBitmap& Bitmap() const { return image_; }

private:
  std::vector<std::uint8_t> stream_;
  TBitmap image_;
};
