// The highlight's popup: entering, leaving, clicking, pinning, activation
// and closing, shared by the linked group.

#include "SetupCtrls/BoardHighlight.h"
#include "SetupCtrls/BoardImage.h"
#include "SetupCtrls/PopupForm.h"
#include "SetupCtrls/RadioPanel.h"
#include "vcl/Dialogs.h"
#include "vcl/StdCtrls.h"

#include <algorithm>

namespace {

constexpr WPARAM PassedOn = 1;
// Counted into the form's height by ShowPopup and used again to place the bar, so the two must
// agree.
constexpr int StatusBarHeight = 19;

}

void TBoardHighlight::Dispatch(TMessage& message)
{
  if (message.Msg == CM_MOUSEENTER)
    CMMouseEnter(message);
  else if (message.Msg == CM_MOUSELEAVE)
    CMMouseLeave(message);
  else
    TGraphicControl::Dispatch(message);
}

void TBoardHighlight::CMMouseEnter(TMessage& message)
{
  if (FShowing)
    return;
  // Set before the popup opens and before the walk, so a second enter that arrives meanwhile
  // returns at the test above and the round among the members ends.
  FShowing = true;
  Invalidate();
  if (CreatePopup)
    ShowPopup();
  if (message.WParam == PassedOn)
    return;
  WalkGroup([](TBoardHighlight* member) { member->Perform(CM_MOUSEENTER, PassedOn, 0); });
}

// Leaving does not clear FShowing itself. That is left to PopupClose, so the highlight stays lit
// while a pinned popup is open.
void TBoardHighlight::CMMouseLeave(TMessage& message)
{
  if (!FShowing)
    return;
  if (FPopup != nullptr && !FPinned) {
    if (FPopup->CursorInside()) {
      // The cursor went from the highlight into the popup. Pinning stops the leaves that follow
      // here from closing it, and PopupClose takes the flag back.
      FPopup->SetCloseOnLeave(true);
      PinPopup();
    } else {
      FPopup->Close();
    }
  }
  if (message.WParam == PassedOn)
    return;
  WalkGroup([](TBoardHighlight* member) { member->Perform(CM_MOUSELEAVE, PassedOn, 0); });
}

// A click on a highlight whose popup was closed while the pointer stayed on
// it (from the keyboard, say) opens the popup again before pinning it.
void TBoardHighlight::Click()
{
  TGraphicControl::Click();
  if (!FShowing)
    Perform(CM_MOUSEENTER, 0, 0);
  PinPopup();
}

// The popup may hang on another member of the linked group than the one clicked. The walk
// therefore asks each member, and PinAndFocus does nothing on those without a popup.
void TBoardHighlight::PinPopup()
{
  if (FPopup != nullptr) {
    FPinned = true;
    SetMenuChecked(true);
  }
  WalkGroup([](TBoardHighlight* member) { member->PinAndFocus(); });
}

void TBoardHighlight::PinAndFocus()
{
  if (FPopup == nullptr)
    return;
  FPinned = true;
  SetMenuChecked(true);
  if (FPopup->Visible())
    FPopup->SetFocus();
}

void TBoardHighlight::ShowPopup()
{
  if (FPopup != nullptr) {
    // PopupClose leaves FPinned set, so a popup that was closed is unpinned here before it is
    // shown again. One still open keeps its pin.
    if (!FPopup->Visible())
      FPinned = false;
    FPopup->Show();
    return;
  }
  // A form with this caption and type (its tag, set below) already exists, made by a linked
  // highlight, say. This one then keeps a null FPopup and the group shares the one form, which is
  // why the methods that use FPopup also walk the group.
  for (int i = 0; i < Screen->FormCount(); ++i)
    if (Screen->Forms(i)->Caption() == FPopupCaption && Screen->Forms(i)->Tag() == FHighlightType)
      return;

  FPopup = new TPopupForm(this);
  FPopup->SetHighlight(this);
  FPopup->SetAutoScroll(false);
  FPopup->SetBorderStyle(bsSizeToolWin);
  FPopup->SetFormStyle(fsStayOnTop);
  FPinned = false;

  int memoHeight = 58;
  int panelLeft = 0;
  int panelTop = 0;
  if (FRadioPanel != nullptr) {
    // A host may store any number; the popup's sums stay in range.
    memoHeight = std::clamp(FRadioPanel->MemoHeight, 0, MaxControlExtent);
    FPopup->OnActivate = FRadioPanel->OnActivate;
    FPopup->OnDeactivate = FRadioPanel->OnDeactivate;
    // Read before the panel moves to the popup's corner, as PlacePopup needs the place it had
    // before.
    panelLeft = FRadioPanel->Left();
    panelTop = FRadioPanel->Top();
    FRadioPanel->SetLeft(0);
    FRadioPanel->SetTop(0);
    FRadioPanel->SetVisible(true);
    FPopup->SetClientWidth(FRadioPanel->Width());
    // With a panel 200 high and a memo of 58 the client height is 200 + 58 + 32 + 19 = 309.
    // BuildPopupContent then puts the memo's top at 309 - 50 - 58 = 201, just under the panel.
    FPopup->SetClientHeight(FRadioPanel->Height() + memoHeight + 32 + StatusBarHeight);
    FRadioPanel->SetParent(FPopup);
    FRadioPanel->SetAnchors(FRadioPanel->FinalAnchors());
    FRadioPanel->MoveIntoPopup();
  } else {
    FPopup->SetWidth(194);
    FPopup->SetHeight(memoHeight + 64 + StatusBarHeight);
  }
  FPopup->SetCaption(FPopupCaption);
  FPopup->SetWidth(std::max(194, FPopup->Width()));
  FPopup->SetHeight(std::max(122, FPopup->Height()));
  FPopup->Constraints()->SetMinWidth(FPopup->Width());
  FPopup->Constraints()->SetMinHeight(FPopup->Height());
  FPopup->SetTag(FHighlightType);
  FPopup->SetPosition(poDesigned);
  PlacePopup(panelLeft, panelTop);
  FPopup->OnClose = TCloseEvent(this, &TBoardHighlight::PopupClose);
  BuildPopupContent(memoHeight);
  ClampPopup();
  FPopup->Show();
  // Done is looked up by the name BuildPopupContent gives it, so the content must be built by now.
  if (FRadioPanel != nullptr)
    FPopup->FocusControl(FRadioPanel);
  else
    FPopup->FocusControl(static_cast<TWinControl*>(FPopup->FindComponent("DoneButton")));
}

// With a panel, the popup opens at the panel's offset from the board image's
// design position, applied to the image's current position.
void TBoardHighlight::PlacePopup(int panelLeft, int panelTop)
{
  const TWinControl* board = Parent();
  int dx = 0;
  int dy = 0;
  if (OnBoardImage()) {
    // The difference is subtracted again below. With a design left of 10, a panel left of 300 and
    // the image now at 50, dx is -290 and the popup opens at 340, still 290 to the right of the
    // image.
    dx = static_cast<const TBoardImage*>(board)->DesignLeft() - panelLeft;
    dy = static_cast<const TBoardImage*>(board)->DesignTop() - panelTop;
  }
  if (FRadioPanel == nullptr) {
    dx = 0;
    // Without a panel the popup goes below the board: an image at top 20 and 400 high gives dy
    // -438 and a popup top of 458.
    dy = board != nullptr ? -(board->Height() + 38) : 0;
  }
  const int boardLeft = board != nullptr ? board->Left() : 0;
  const int boardTop = board != nullptr ? board->Top() : 0;
  FPopup->SetBounds(boardLeft - dx, boardTop - dy, FPopup->Width(), FPopup->Height());
}

void TBoardHighlight::ClampPopup()
{
  int left = FPopup->Left();
  int top = FPopup->Top();
  if (left < 0)
    left = 0;
  else if (left + FPopup->Width() > Screen->Width())
    left = Screen->Width() - FPopup->Width();
  if (top < 0)
    top = 0;
  else if (top + FPopup->Height() > Screen->Height())
    top = Screen->Height() - FPopup->Height();
  FPopup->SetBounds(left, top, FPopup->Width(), FPopup->Height());
}

namespace {

TButton* AddButton(
    TPopupForm* popup, const char* caption, const char* name, TNotifyEvent onClick, TRect bounds, TAnchors anchors)
{
  auto* button = new TButton(popup);
  button->SetCaption(caption);
  button->SetName(name);
  button->OnClick = onClick;
  button->SetBoundsRect(bounds);
  button->SetParent(popup);
  button->SetAnchors(anchors);
  return button;
}

}

void TBoardHighlight::BuildPopupContent(int memoHeight)
{
  const int cw = FPopup->ClientWidth();
  const int ch = FPopup->ClientHeight();

  auto* status = new TStatusBar(FPopup);
  status->SetName("PopupStatus");
  status->SetAlign(alNone);
  status->SetBounds(0, ch - StatusBarHeight, cw, StatusBarHeight);
  status->SetParent(FPopup);
  status->SetAnchors({akLeft, akRight, akBottom});
  status->Panels()->Add()->SetBevel(pbNone);

  // The rows are measured from the bottom edge. Buttons 25 high at ch - 44 end at ch - 19, where
  // the status bar begins, and the memo ends at ch - 50, 6 above the buttons.
  const int buttonTop = ch - 44;
  AddButton(FPopup, "Previous", "PreviousButton", TNotifyEvent(this, &TBoardHighlight::PreviousButtonClick),
      Bounds(6, buttonTop, 58, 25), {akLeft, akBottom});
  AddButton(FPopup, "Next", "NextButton", TNotifyEvent(this, &TBoardHighlight::NextButtonClick),
      Bounds((cw - 58) / 2, buttonTop, 58, 25), {akBottom});
  // Escape closes the popup as Done does.
  AddButton(FPopup, "Done", "DoneButton", TNotifyEvent(this, &TBoardHighlight::DoneButtonClick),
      Bounds(cw - 64, buttonTop, 58, 25), {akRight, akBottom})
      ->SetCancel(true);

  auto* memo = new TMemo(FPopup);
  memo->SetName("StatusMemo");
  memo->SetBounds(6, ch - 50 - memoHeight, cw - 12, memoHeight);
  memo->SetReadOnly(true);
  memo->SetScrollBars(ssVertical);
  memo->SetText("");
  memo->SetParent(FPopup);
  memo->SetAnchors({akLeft, akTop, akRight, akBottom});
  if (FRadioPanel != nullptr)
    memo->Lines()->Assign(FRadioPanel->Lines());
}

void TBoardHighlight::SetPopupActive(bool value, bool spread)
{
  FPopupActive = value;
  BringToFront();
  Invalidate();
  if (!spread || !OnBoardImage())
    return;
  // Each member moves to the end of the list when it is raised, so the walk
  // stays on the same index and looks at one control fewer.
  TWinControl* parent = Parent();
  int count = parent->ControlCount();
  int i = 0;
  // Take the controls A, M1, M2 and this, with M1 and M2 linked. A is passed at index 0; M1 is
  // raised from index 1 and count falls to 3; M2 has moved down to index 1 and is raised, count 2;
  // this is passed and the walk ends. WalkGroup, which steps on each time, would have missed M2.
  while (i < count) {
    TControl* control = parent->Controls(i);
    if (control != this && IsGroupMember(control)) {
      static_cast<TBoardHighlight*>(control)->SetPopupActive(value, false);
      --count;
    } else {
      ++i;
    }
  }
}

void TBoardHighlight::PopupClose(TObject*, TCloseAction&)
{
  SetMenuChecked(false);
  FPopup->SetCloseOnLeave(false);
  ClearShowing();
  WalkGroup([](TBoardHighlight* member) { member->ClearShowing(); });
}

void TBoardHighlight::ReleasePopup()
{
  if (FPopup == nullptr)
    return;
  // Closing comes first, while OnClose still leads to PopupClose, which unchecks the menu item and
  // puts the group out. Only then are the form's links to this highlight cut.
  if (FPopup->Visible())
    FPopup->Close();
  if (FPopupActive)
    SetPopupActive(false);
  FPopup->SetHighlight(nullptr);
  FPopup->OnClose = nullptr;
}

void TBoardHighlight::PopupFreed()
{
  // Cleared first, since the form is gone and the steps below must not reach it.
  FPopup = nullptr;
  FPinned = false;
  SetMenuChecked(false);
  ClearShowing();
  WalkGroup([](TBoardHighlight* member) { member->ClearShowing(); });
  if (FPopupActive)
    SetPopupActive(false);
}

void TBoardHighlight::ClearShowing()
{
  FShowing = false;
  Invalidate();
}

void TBoardHighlight::ChangeRadioPanel(TRadioPanel* value)
{
  if (value == FRadioPanel)
    return;
  if (value == nullptr) {
    SyncRadioPanel(nullptr);
    return;
  }
  TWinControl* parent = Parent();
  const int count = parent != nullptr ? parent->ControlCount() : 0;
  for (int i = 0; i < count; ++i) {
    TControl* control = parent->Controls(i);
    if (!control->ClassNameIs("TBoardHighlight") || control == this || IsGroupMember(control))
      continue;
    if (static_cast<TBoardHighlight*>(control)->FRadioPanel == value) {
      if (parent->Designing())
        MessageDlg(value->Name() + " has already been assigned to " + control->Name() + ".", mtError, {mbOK});
      return;
    }
  }
  SyncRadioPanel(value);
  if (!Designing() || Loading())
    return;
  for (int i = 0; i < count; ++i) {
    TControl* control = parent->Controls(i);
    if (control == this || !IsGroupMember(control))
      continue;
    auto* member = static_cast<TBoardHighlight*>(control);
    // SyncRadioPanel sets the member directly; ChangeRadioPanel would search and ask again for
    // each member in turn.
    if (member->FRadioPanel != value &&
        MessageDlg(Name() + "'s RadioPanel property changed. Synchronize linked component " + member->Name() + "?",
            mtConfirmation, {mbYes, mbNo}) == IDYES)
      member->SyncRadioPanel(value);
  }
}

void TBoardHighlight::SyncRadioPanel(TRadioPanel* value)
{
  ReplaceReference(FRadioPanel, value);
}
