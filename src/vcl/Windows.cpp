/*
 * Tests points against rectangles and copies pixel blocks through the destination canvas's
 * CopyRect.
 */
#include "vcl/Windows.h"

#include "vcl/Graphics.h"

bool PtInRect(const TRect& rect, TPoint point)
{
  // An empty or inverted rectangle contains no point.
  return point.X >= rect.Left && point.X < rect.Right && point.Y >= rect.Top && point.Y < rect.Bottom;
}

LRESULT DefWindowProc(HWND, UINT, WPARAM, LPARAM)
{
  return 0;
}

bool BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop)
{
  // Any other rop fails before anything is drawn.
  if (dest == nullptr || source == nullptr || rop != SRCCOPY)
    return false;
  dest->CopyRect(Bounds(x, y, width, height), source, Bounds(sourceX, sourceY, width, height));
  return true;
}
