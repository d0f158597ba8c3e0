#pragma once

#include "vcl/ComCtrls.h"
#include "vcl/Forms.h"

class TBoardHighlight;

// The tool window that explains one highlight group's spot; built empty and
// filled in code by the highlight that owns it.
class TPopupForm : public TForm {
  VCL_CLASS(TPopupForm)
public:
  explicit TPopupForm(TComponent* owner) : TForm(owner) { PublishField("PopupStatus", &PopupStatus); }

  // Follows the component of that name: nil once it is freed.
  TStatusBar* PopupStatus = nullptr;

  // The highlight whose group shows this popup's activation.
  void SetHighlight(TBoardHighlight* highlight) { FHighlight = highlight; }
  // Armed when the mouse moved from the highlight into the unpinned popup:
  // leaving the popup then closes it.
  bool CloseOnLeave() const { return FCloseOnLeave; }
  void SetCloseOnLeave(bool value) { FCloseOnLeave = value; }
  // The cursor is over the popup, its window frame included.
  bool CursorInside() const;

  void Dispatch(TMessage& message) override;
  // Screen readers announce the popup with its explanation.
  std::string AccessibleDescription() const override;

private:
  TBoardHighlight* FHighlight = nullptr;
  bool FCloseOnLeave = false;

  void WMActivate(TMessage& message);
  void CMMouseLeave(TMessage& message);
};
