#include "SetupCtrls/PopupForm.h"

#include "SetupCtrls/BoardHighlight.h"

void TPopupForm::Dispatch(TMessage& message)
{
  if (message.Msg == WM_ACTIVATE)
    WMActivate(message);
  else if (message.Msg == CM_MOUSELEAVE)
    CMMouseLeave(message);
  else
    TForm::Dispatch(message);
}

// The whole group shows whether its popup is the active window; the form's
// standard activation handling is left out.
void TPopupForm::WMActivate(TMessage& message)
{
  const bool active = LoWord(message.WParam) != WA_INACTIVE;
  if (FHighlight != nullptr)
    FHighlight->SetPopupActive(active);
  message.Result = 0;
}

void TPopupForm::CMMouseLeave(TMessage& message)
{
  TPoint cursor;
  GetCursorPos(&cursor);
  const TPoint local = Point(cursor.X - Left(), cursor.Y - Top());
  if (!PtInRect(Rect(0, 0, Width(), Height()), local) && FCloseOnLeave) {
    Close();
    return;
  }
  TForm::Dispatch(message);
}
