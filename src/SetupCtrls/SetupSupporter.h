#pragma once

#include "SetupCtrls/HelpForm.h"
#include "SetupCtrls/PCIForm.h"
#include "SetupCtrls/TechForm.h"
#include "vcl/Classes.h"
#include "vcl/StdCtrls.h"
#include "vcl/Windows.h"

#include <cstdint>
#include <string>
#include <vector>

using TPCIEvent = TMethodPtr<std::string(TObject* Sender, int CardIndex)>;
using TCalibEvent = TMethodPtr<std::string(TObject* Sender, std::uint8_t Channel, bool& ItsAllBad)>;

// A host's calibration controls: each member is the address of the host's
// variable that holds the control, read at every use.
struct TCalibControl {
  TMemo** ChannelList = nullptr;
  TButton** StartStopButton = nullptr;
  TControl** HiddenControl = nullptr;
};

// The standard furniture of a card's settings program, built at the first
// idle moment from a few texts: a header on the host form, the help and
// technical-support windows, a cards window when the host can describe the
// installed cards, and the timer of the help window and of calibration.
class TSetupSupporter : public TComponent {
  VCL_CLASS(TSetupSupporter)
public:
  explicit TSetupSupporter(TComponent* owner);
  ~TSetupSupporter() override;
  static const TClassInfo& StaticClassInfo();

  std::string CompanyName;
  std::string CardNameA;
  std::string CardNameB;
  bool UseCardNameB = false;
  std::string CallHow;
  bool MultiPort = false;
  std::uint8_t Channels = 8;
  bool ChangeButtons = true;
  bool bSeries = true;
  TPCIEvent OnGetCardString;
  TCalibEvent OnGetCalibString;
  TNotifyEvent OnStopButtonClick;
  TNotifyEvent OnStartButtonClick;

  const TNotifyEvent& OnBeginCalib() const { return FOnBeginCalib; }
  void StoreOnBeginCalib(TNotifyEvent value);

  // The application's idle handler until the setup has run once.
  void ApplicationIdle(TObject* Sender, bool& Done);
  void RunSetup();
  void CloseButtonClick(TObject* Sender);
  void DisplayPCIClick(TObject* Sender);

  // Calibration, for host forms: the switch, and the controls each pass
  // writes to.
  bool Calibrating() const { return FCalibrating; }
  void SetCalibrating(bool value);
  void AddCalibControl(TMemo** channelList, TButton** startStopButton, TControl** hiddenControl);
  const std::vector<TCalibControl>& CalibControls() const { return FCalibControls; }
  void ResetButtons(TObject* Sender);
  void WriteChannelLine(std::uint8_t Channel, const std::string& Text);

  std::string HelpText() const;
  std::string TechText() const;

  TLabel* HeaderLabel() const { return FHeaderLabel; }
  THelpForm* HelpForm() const { return FHelpForm; }
  TTechForm* TechForm() const { return FTechForm; }
  TPCIForm* PCIForm() const { return FPCIForm; }
  bool ShowHelpPending() const { return FShowHelpPending; }
  HWND TimerWindow() const { return FTimerWindow; }

  void TimerWndProc(TMessage& Message);

protected:
  void Notification(TComponent* component, TOperation operation) override;
  void UpdateTimer();
  void TimerTick();

private:
  const std::string& CardName() const { return FCardName; }
  void BuildHeader(TCustomForm* mainForm);
  void BuildHelpForm(TCustomForm* mainForm);
  void BuildTechForm(TCustomForm* mainForm);
  bool BuildPCIForm(TCustomForm* mainForm);
  void AddDisplayPCIItem(TCustomForm* mainForm);
  bool ListCards();
  int InstalledCardCount();
  void ScaleToScreen(TCustomForm* form);
  void CalibrationPass();

  bool FShowHelpPending = false;
  bool FCalibrating = false;
  HWND FTimerWindow = nullptr;
  TLabel* FHeaderLabel = nullptr;
  TPCIForm* FPCIForm = nullptr;
  THelpForm* FHelpForm = nullptr;
  TTechForm* FTechForm = nullptr;
  std::vector<TCalibControl> FCalibControls;
  TNotifyEvent FOnBeginCalib;
  std::string FCardName;
  bool FReportingTickFailure = false;
};
