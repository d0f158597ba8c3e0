#pragma once

#include "vcl/SysUtils.h"

#include <cstdint>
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
