// Prints the frame metrics of a sizeable form and of a sizeable tool window
// as shell assignments, so that the end-to-end scripts compute with the
// layer's own table.

#include "vcl/Forms.h"

#include <cstdio>

int main()
{
  const TFrameMetrics frame = FrameMetrics(bsSizeable);
  std::printf("FRAME_BORDER=%d\nFRAME_CAPTION=%d\nMENU_BAR_HEIGHT=%d\n", frame.border, frame.caption, MenuBarHeight);
  const TFrameMetrics tool = FrameMetrics(bsSizeToolWin);
  std::printf("TOOL_FRAME_BORDER=%d\nTOOL_FRAME_CAPTION=%d\n", tool.border, tool.caption);
}
