#pragma once

#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

// The cards window: the maker's cards the driver library reports.
class TPCIForm : public TForm {
  VCL_CLASS(TPCIForm)
public:
  explicit TPCIForm(TComponent* owner) : TForm(owner) {}

  TMemo* PCIMemo = nullptr;
  TButton* CloseButton = nullptr;
};
