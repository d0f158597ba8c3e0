// Prints the frame metrics of a sizeable form as shell assignments, so that
// the end-to-end scripts compute with the layer's own table.

#include "vcl/Forms.h"

#include <cstdio>

int main()
{
  const TFrameMetrics frame = FrameMetrics(bsSizeable);
  std::printf("FRAME_BORDER=%d\nFRAME_CAPTION=%d\nMENU_BAR_HEIGHT=%d\n", frame.border, frame.caption, MenuBarHeight);
}
