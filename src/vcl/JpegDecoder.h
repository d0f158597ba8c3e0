#pragma once

#include "vcl/SysUtils.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

VCL_EXCEPTION(EJPEG, Exception);

// A decoded image in the layout of our 32-bit bitmaps: rows top to bottom,
// each pixel blue, green, red, 0 in memory, no row padding.
struct TDecodedJpeg {
  int width = 0;
  int height = 0;
  // Of the stream: 1 for greyscale, 3 for colour.
  int components = 0;
  std::vector<std::uint8_t> pixels;
};

constexpr int MaxJpegSide = 16384;
constexpr std::size_t MaxJpegPixelBytes = 100u * 1024 * 1024;

// Decodes as djpeg does by default (exact integer DCT, fancy upsampling);
// greyscale expands to grey RGB. Raises EJPEG on corrupt, truncated,
// CMYK or oversized data.
TDecodedJpeg DecodeJpeg(std::span<const std::uint8_t> data);

// The same decoding in two steps. Construction reads the header and, for a
// stream of several scans (a progressive one), every scan, raising what
// DecodeJpeg raises for them; Pixels then makes the image. Works on its own
// copy of the stream.
class TJpegDecoding {
public:
  explicit TJpegDecoding(std::span<const std::uint8_t> data);
  ~TJpegDecoding();
  TJpegDecoding(const TJpegDecoding&) = delete;
  TJpegDecoding& operator=(const TJpegDecoding&) = delete;

  // The whole stream has been read: Pixels finds no more errors in it.
  bool StreamRead() const;
  int Width() const;
  int Height() const;
  // Once only.
  TDecodedJpeg Pixels();

private:
  std::vector<std::uint8_t> stream_;
  std::unique_ptr<class TJpegDecompressor> decompressor_;
};
