// Linked beside the program's own main: reports when the board image of the
// main window has painted for the first time.

#include "FirstPaintProbe.h"

#include "app/template.h"

#include <QCoreApplication>

namespace {

void WatchBoardImage()
{
  ReportWhenPainted(
      [] { return MainForm != nullptr && MainForm->BoardImage1 != nullptr && MainForm->BoardImage1->Painted(); });
}

}

Q_COREAPP_STARTUP_FUNCTION(WatchBoardImage)
