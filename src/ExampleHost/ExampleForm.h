#pragma once

#include "SetupCtrls/SetupCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"

#include <cstdint>
#include <string>

// A host form that uses the supporter's card services: the cards window
// lists the installed cards, and the start/stop button runs calibration
// passes over the A/D channels of the first card. Built from the stored
// definition "TEXAMPLEFORM".
class TExampleForm : public TForm {
  VCL_CLASS(TExampleForm)
public:
  explicit TExampleForm(TComponent* owner);
  ~TExampleForm() override;
  static const TClassInfo& StaticClassInfo();

  TMainMenu* MainMenu1 = nullptr;
  TMenuItem* File1 = nullptr;
  TMenuItem* Exit1 = nullptr;
  TControl* HiddenControl = nullptr;
  TMemo* ChannelList = nullptr;
  TButton* StartStopButton = nullptr;
  TSetupSupporter* SetSup = nullptr;

  void FormCreate(TObject* Sender);
  void Exit1Click(TObject* Sender);
  std::string GetCardString(TObject* Sender, int CardIndex);
  void BeginCalib(TObject* Sender);
  std::string GetCalibString(TObject* Sender, std::uint8_t Channel, bool& ItsAllBad);
  void StartButtonClick(TObject* Sender);
  void StopButtonClick(TObject* Sender);

private:
  bool FDriverRequested = false;
};

extern TExampleForm* ExampleForm;
