/*
 * Turns a click on Start into a WM_SHOWFIRST message for the first board image standing directly
 * on the main form.
 */
#include "SetupCtrls/HelpForm.h"

#include "SetupCtrls/BoardImage.h"

void THelpForm::StartButtonClick(TObject*)
{
  Hide();
  TCustomForm* main = Application->MainForm();
  if (main == nullptr)
    return;
  for (int i = 0; i < main->ControlCount(); ++i)
    if (InheritsFrom<TBoardImage>(main->Controls(i))) {
      main->Controls(i)->Perform(WM_SHOWFIRST, 0, 0);
      return;
    }
}
