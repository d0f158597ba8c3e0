#pragma once

#include "vcl/Graphics.h"
#include "vcl/JpegDecoder.h"

#include <future>
#include <optional>

// A JPEG image: keeps its stream and draws the decoded pixels.
class TJPEGImage : public TGraphic {
  VCL_CLASS(TJPEGImage)
public:
  int Width() const override { return pixels_ahead_.valid() ? width_ahead_ : image_.Width(); }
  int Height() const override { return pixels_ahead_.valid() ? height_ahead_ : image_.Height(); }
  void Draw(TCanvas& canvas, const TRect& rect) override { Pixels().Draw(canvas, rect); }
  // The stored form: a 32-bit little-endian length, then the JPEG stream.
  void LoadFromData(std::span<const std::uint8_t> data) override;
  std::vector<std::uint8_t> SaveToData() const override;
  // The JPEG stream inside a picture's stored form (the graphic's class
  // name, then its data), or none when the picture is not a JPEG image.
  static std::optional<std::span<const std::uint8_t>> StoredStream(std::span<const std::uint8_t> picture);
  void LoadFromStream(std::span<const std::uint8_t> jpeg);
  std::unique_ptr<TGraphic> Clone() const override;
  const std::vector<std::uint8_t>& Stream() const { return stream_; }
  // The decoded pixels, in the layout of a 32-bit bitmap.
  const TBitmap& Bitmap() const { return Pixels(); }

private:
  TBitmap& Pixels() const;

  std::vector<std::uint8_t> stream_;
  // Pixels still being decoded ahead: the image waits for them when it is
  // first drawn, not when it is loaded.
  mutable std::future<TDecodedJpeg> pixels_ahead_;
  int width_ahead_ = 0;
  int height_ahead_ = 0;
  mutable TBitmap image_;
};

// A JPEG stream read through before its image asked for it, so that its
// errors are known: found by where the stream lies, so that only an image
// loading that very stream takes it, with its pixels as they come.
struct TDecodedAhead {
  const std::uint8_t* stream = nullptr;
  std::size_t size = 0;
  int width = 0;
  int height = 0;
  std::future<TDecodedJpeg> pixels;
};

// While it lives, an image loading one of `decoded`'s streams takes its
// pixels instead of decoding the stream again. For the GUI thread only.
class TJpegHandOver {
public:
  explicit TJpegHandOver(std::vector<TDecodedAhead>& decoded);
  ~TJpegHandOver();
  TJpegHandOver(const TJpegHandOver&) = delete;
  TJpegHandOver& operator=(const TJpegHandOver&) = delete;

private:
  std::vector<TDecodedAhead>* previous_;
};
