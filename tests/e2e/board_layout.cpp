// Prints where the main form's stored definition puts the board and its
// highlights, as shell assignments, so that the end-to-end scripts aim at the
// spots the program reads: BOARD_WIDTH and BOARD_HEIGHT, the highlights'
// names in HIGHLIGHT_NAMES and their rectangles in the photograph ("x y
// width height") in HIGHLIGHTS, in the board's child order.

#include "app/template.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main()
{
  // The form is read, never shown.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  TApplicationScope scope;
  TMainForm form(nullptr);
  const TBoardImage* board = form.BoardImage1;
  std::string names;
  std::string rectangles;
  for (int i = 0; i < board->ControlCount(); ++i) {
    const TControl* control = board->Controls(i);
    if (!InheritsFrom<TBoardHighlight>(control))
      continue;
    names += " " + control->Name();
    rectangles += " \"" + std::to_string(control->Left()) + " " + std::to_string(control->Top()) + " " +
        std::to_string(control->Width()) + " " + std::to_string(control->Height()) + "\"";
  }
  if (names.empty()) {
    std::fprintf(stderr, "board_layout: the board holds no highlight\n");
    return 1;
  }
  std::printf("BOARD_WIDTH=%d\nBOARD_HEIGHT=%d\n", board->Width(), board->Height());
  std::printf("HIGHLIGHT_NAMES=(%s)\nHIGHLIGHTS=(%s)\n", names.c_str() + 1, rectangles.c_str() + 1);
}
