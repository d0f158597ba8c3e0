// The supporter's timer: it opens the help window once after the setup and
// drives the calibration passes.

#include "SetupCtrls/SetupSupporter.h"

#include "vcl/Dialogs.h"

namespace {

constexpr UINT_PTR TimerId = 1;
constexpr UINT TimerPeriod = 100;

// The control a calibration entry's variable holds at this moment.
template <typename T>
T* ControlIn(T** variable, const char* what)
{
  // Both levels are tested, since an entry holds the address of a variable and that variable may
  // still be empty.
  if (variable == nullptr || *variable == nullptr)
    throw EInvalidOperation(std::string("The calibration control's ") + what + " is not assigned");
  return *variable;
}

const char* const ChannelListName = "channel list";
const char* const StartStopButtonName = "start/stop button";
const char* const HiddenControlName = "hidden control";

}

// Re-arms from scratch: the old timer goes first, so a call while it runs restarts the 100 ms
// period, and a call with neither flag set leaves no timer. Code that changes FCalibrating or
// FShowHelpPending has to call this afterwards.
void TSetupSupporter::UpdateTimer()
{
  KillTimer(FTimerWindow, TimerId);
  if ((FCalibrating || FShowHelpPending) && SetTimer(FTimerWindow, TimerId, TimerPeriod, nullptr) == 0)
    throw EOutOfResources("Not enough timers available");
}

void TSetupSupporter::SetCalibrating(bool value)
{
  if (value == FCalibrating)
    return;
  FCalibrating = value;
  UpdateTimer();
}

void TSetupSupporter::StoreOnBeginCalib(TNotifyEvent value)
{
  FOnBeginCalib = value;
  UpdateTimer();
}

// Keeps the addresses of the caller's variables, not the controls in them, so a control assigned
// or replaced later is picked up by the next pass. The variables must outlive the entry.
void TSetupSupporter::AddCalibControl(TMemo** channelList, TButton** startStopButton, TControl** hiddenControl)
{
  FCalibControls.push_back({channelList, startStopButton, hiddenControl});
}

// While one failing pass is being reported, the ticks that come meanwhile
// are let go: one report on screen at a time, and nothing else changes.
void TSetupSupporter::TimerWndProc(TMessage& Message)
{
  if (Message.Msg != WM_TIMER) {
    Message.Result = DefWindowProc(FTimerWindow, Message.Msg, Message.WParam, Message.LParam);
    return;
  }
  if (FReportingTickFailure)
    return;
  try {
    TimerTick();
  } catch (...) {
    TFlagScope reporting(FReportingTickFailure);
    Application->HandleException(this);
  }
}

void TSetupSupporter::TimerTick()
{
  // The help window takes a whole tick of its own. UpdateTimer then keeps the timer only if a
  // calibration is running, whose passes start with the following tick.
  if (FShowHelpPending) {
    if (FHelpForm != nullptr)
      FHelpForm->Show();
    FShowHelpPending = false;
    UpdateTimer();
    return;
  }
  CalibrationPass();
}

void TSetupSupporter::CalibrationPass()
{
  if (FOnBeginCalib)
    FOnBeginCalib(this);
  if (!OnGetCalibString) {
    // The timer stops before the box opens; ticks arriving while it waits for an answer would
    // otherwise start further passes.
    SetCalibrating(false);
    Application->MessageBox("Error: calibration begun, but OnGetCalibString isn't assigned.",
        "OnGetCalibString Not Assigned", MB_OK | MB_ICONWARNING | MB_SETFOREGROUND | MB_TOPMOST);
    ResetButtons(this);
    return;
  }
  // Every entry is checked before the pass changes anything.
  for (const TCalibControl& control : FCalibControls) {
    ControlIn(control.ChannelList, ChannelListName);
    ControlIn(control.StartStopButton, StartStopButtonName);
    ControlIn(control.HiddenControl, HiddenControlName);
  }
  for (const TCalibControl& control : FCalibControls)
    (*control.HiddenControl)->Hide();
  // Starts true and is handed to OnGetCalibString with each channel. Nothing here sets it back to
  // true, so a handler that clears it for one working channel spares the pass the failure report.
  bool itsAllBad = true;
  for (int channel = 0; channel < Channels; ++channel) {
    const auto number = static_cast<std::uint8_t>(channel);
    WriteChannelLine(number, OnGetCalibString(this, number, itsAllBad));
  }
  if (!itsAllBad)
    return;
  SetCalibrating(false);
  const int answer = Application->MessageBox(
      "Total A/D failure. The card may not be installed, or it may be installed at a different base address.",
      "Total A/D failure", MB_RETRYCANCEL | MB_ICONWARNING | MB_DEFBUTTON2 | MB_SETFOREGROUND | MB_TOPMOST);
  // Retry re-arms the timer, so the next pass comes one period later. Cancel is the default
  // button.
  if (answer == IDRETRY)
    SetCalibrating(true);
  else
    ResetButtons(this);
}

void TSetupSupporter::WriteChannelLine(std::uint8_t Channel, const std::string& Text)
{
  const std::string line = "Channel " + IntToStr(Channel) + "\t" + Text;
  // The channel number doubles as the line index: channel 3 replaces the line at index 3. The memo
  // is looked up afresh because OnGetCalibString has run since the check.
  for (const TCalibControl& control : FCalibControls)
    ControlIn(control.ChannelList, ChannelListName)->Lines()->Put(Channel, line);
}

void TSetupSupporter::ResetButtons(TObject*)
{
  if (ChangeButtons)
    for (const TCalibControl& control : FCalibControls) {
      TButton* button = ControlIn(control.StartStopButton, StartStopButtonName);
      button->OnClick = OnStartButtonClick;
      button->SetCaption("Start");
    }
  SetCalibrating(false);
}
