#pragma once

#include "vcl/ComCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

// The help window: how to use the program, and a Start button that opens
// the first highlight's popup.
class THelpForm : public TForm {
  VCL_CLASS(THelpForm)
public:
  explicit THelpForm(TComponent* owner) : TForm(owner) {}

  TRichEdit* HelpRich = nullptr;
  TLabel* HelpLabel = nullptr;
  TButton* StartButton = nullptr;

  // Hides the window and has the main form's board image open its First
  // highlight's popup.
  void StartButtonClick(TObject* Sender);
};
