#pragma once

#include <cstdint>
#include <span>
#include <vector>

// The image an icon file offers for display: the entry of the largest size,
// the one with the most bits per pixel among equals.
struct TIconImage {
  // The entry's bytes when it holds a PNG stream, which the caller decodes.
  std::span<const std::uint8_t> png;
  // Otherwise the decoded bitmap entry: rows top to bottom, each pixel blue,
  // green, red and alpha in memory, no row padding; alpha is 0 where the
  // mask leaves the pixel out.
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
};

constexpr int MaxIconSide = 256;

// Reads an icon file's directory and decodes its chosen entry: a PNG stream
// no larger than MaxIconSide on each side, or an uncompressed bitmap of 1,
// 4, 8, 24 or 32 bits per pixel with its one-bit mask (a missing mask shows
// every pixel). Raises EInvalidGraphic on anything else, truncated data and
// entries that overlap the directory.
TIconImage DecodeIcon(std::span<const std::uint8_t> data);
