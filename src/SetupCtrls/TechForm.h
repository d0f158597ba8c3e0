#pragma once

#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

// The technical-support window: the maker's support hours.
class TTechForm : public TForm {
  VCL_CLASS(TTechForm)
public:
  explicit TTechForm(TComponent* owner) : TForm(owner) {}

  TMemo* TechMemo = nullptr;
  TButton* CloseButton = nullptr;
};
