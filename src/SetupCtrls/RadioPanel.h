#pragma once

#include "vcl/ExtCtrls.h"

#include <memory>

using TRadioPanelChangeEvent = TMethodPtr<void(TObject* Sender)>;

// Carries the content of one highlight group's popup: the host form places
// it, hidden, and the group's first popup takes it in.
class TRadioPanel : public TCustomPanel {
  VCL_CLASS(TRadioPanel)
public:
  explicit TRadioPanel(TComponent* owner);
  ~TRadioPanel() override;
  static const TClassInfo& StaticClassInfo();

  bool RadioEnabled = false;
  int MemoHeight = 58;
  TRadioPanelChangeEvent OnRadioChange;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;

  TStrings* Lines() const { return FLines.get(); }
  // Copies the content; the panel keeps no reference to `value`.
  void SetLines(TStrings* value) { FLines->Assign(value); }
  TAnchors FinalAnchors() const { return FFinalAnchors; }
  // Takes effect at once only inside the popup; before, it is kept for the
  // move.
  void SetFinalAnchors(TAnchors value);

  bool InPopup() const { return FInPopup; }
  // A group labelled by the explanation it carries: what a reader hears
  // when the popup gives it the focus.
  std::string AccessibleName() const override { return FLines->Text(); }
  TAccessibleRole AccessibleRole() const override { return arGrouping; }
  void MoveIntoPopup() { FInPopup = true; }

protected:
  void Paint() override;

private:
  std::unique_ptr<TStringList> FLines;
  TAnchors FFinalAnchors{akLeft, akTop};
  bool FInPopup = false;
  bool FDesignHidden = false;
};
