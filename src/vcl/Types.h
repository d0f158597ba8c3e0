/*
 * Integer points and rectangles that compare member by member, with constexpr builders from edges
 * or from a corner and size.
 */
#pragma once

struct TPoint {
  int X = 0;
  int Y = 0;
  bool operator==(const TPoint&) const = default;
};

// Right and Bottom are exclusive, as the library's rectangles.
struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool operator==(const TRect&) const = default;
};

constexpr TPoint Point(int x, int y)
{
  return {x, y};
}
constexpr TRect Rect(int left, int top, int right, int bottom)
{
  return {left, top, right, bottom};
}
// Turns a size into exclusive edges: Bounds(10, 20, 30, 40) gives Right 40 and Bottom 60.
constexpr TRect Bounds(int left, int top, int width, int height)
{
  return {left, top, left + width, top + height};
}
