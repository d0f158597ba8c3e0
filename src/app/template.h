#pragma once

#include "SetupCtrls/SetupCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"

// The main window: the board photograph with its highlights, the menus and
// the setup supporter, all from the stored definition "TMAINFORM".
class TMainForm : public TForm {
  VCL_CLASS(TMainForm)
public:
  explicit TMainForm(TComponent* owner);
  ~TMainForm() override;
  static const TClassInfo& StaticClassInfo();

  TMainMenu* MainMenu1 = nullptr;
  TMenuItem* File1 = nullptr;
  TMenuItem* Help1 = nullptr;
  TMenuItem* Howtousethisprogram1 = nullptr;
  TMenuItem* Exit2 = nullptr;
  TMenuItem* TechnicalSupport1 = nullptr;
  TBoardImage* BoardImage1 = nullptr;
  TBoardHighlight* ConnectorHighlight0 = nullptr;
  TBoardHighlight* ConnectorHighlight1 = nullptr;
  TBoardHighlight* FilterHighlight = nullptr;
  TRadioPanel* FactoryPanel = nullptr;
  TRadioPanel* ConnectorPanel = nullptr;
  TSetupSupporter* SetSup = nullptr;

  void Howtousethisprogram1Click(TObject* Sender);
  void DisplayClick(TObject* Sender);
  void Exit2Click(TObject* Sender);
  void TechnicalSupport1Click(TObject* Sender);
  void FormCreate(TObject* Sender);
};

extern TMainForm* MainForm;
