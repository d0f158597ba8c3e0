/*
 * Turns a dialog type and a set of buttons into a caption and platform flags, and returns the
 * answer of ShowMessageBox.
 */
#include "vcl/Dialogs.h"

#include "vcl/Forms.h"

int MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons)
{
  // Both tables are indexed by TMsgDlgType and must keep its order.
  static constexpr const char* captions[] = {"Warning", "Error", "Information", "Confirm", ""};
  static constexpr unsigned icons[] = {MB_ICONWARNING, MB_ICONSTOP, MB_ICONINFORMATION, MB_ICONQUESTION, 0};
  unsigned flags = MB_OK;
  if (buttons.Contains(mbYes) && buttons.Contains(mbNo))
    flags = buttons.Contains(mbCancel) ? MB_YESNOCANCEL : MB_YESNO;
  else if (buttons.Contains(mbCancel))
    flags = MB_OKCANCEL;
  return ShowMessageBox(text, captions[type], flags | icons[type]);
}
