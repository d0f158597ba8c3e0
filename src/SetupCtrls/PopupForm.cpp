/*
 * Sends the popup's activation and mouse-leave messages to its own handlers and the rest to the
 * form. Activation goes on to the highlight given by SetHighlight, if one is set.
 */
#include "SetupCtrls/PopupForm.h"

#include "SetupCtrls/BoardHighlight.h"
#include "vcl/StdCtrls.h"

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

bool TPopupForm::CursorInside() const
{
  TPoint cursor;
  GetCursorPos(&cursor);
  const TRect bounds = WindowRect();
  const TPoint local = Point(cursor.X - bounds.Left, cursor.Y - bounds.Top);
  return PtInRect(Rect(0, 0, bounds.Width(), bounds.Height()), local);
}

void TPopupForm::CMMouseLeave(TMessage& message)
{
  // A leave also arrives when the mouse passes onto a child control, so the cursor's position is
  // tested before closing.
  if (!CursorInside() && FCloseOnLeave) {
    Close();
    return;
  }
  // Calls the base class directly, since the popup's own Dispatch would come straight back here.
  TForm::Dispatch(message);
}

std::string TPopupForm::AccessibleDescription() const
{
  const auto* memo = dynamic_cast<const TMemo*>(FindComponent("StatusMemo"));
  return memo != nullptr ? memo->Text() : std::string();
}
