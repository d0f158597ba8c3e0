// The native side of panels.

#include "vcl/ExtCtrls.h"

#include "vcl/qt/Native.h"

void TCustomPanel::SetFullRepaint(bool value)
{
  // Kept even without a handle; InitializeNative applies it once the widget exists.
  full_repaint_ = value;
  // With static contents Qt repaints only newly exposed parts on a resize, hence the negation.
  if (HandleAllocated())
    Native()->Client()->setAttribute(Qt::WA_StaticContents, !value);
}

void TCustomPanel::InitializeNative()
{
  TCustomControl::InitializeNative();
  SetFullRepaint(full_repaint_);
}
