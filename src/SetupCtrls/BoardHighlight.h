#pragma once

#include "vcl/Controls.h"
#include "vcl/Forms.h"
#include "vcl/Graphics.h"
#include "vcl/Menus.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

enum THighlightType { htOptions, htSettings, htCalibration };

class TPopupForm;
class TRadioPanel;

// A coloured ellipse over a spot of the board photograph, blended into the
// picture behind it. Three looks are rendered in advance: idle, lit (the
// group is entered or its popup active) and hot (both).
class TBoardHighlight : public TGraphicControl {
  VCL_CLASS(TBoardHighlight)
public:
  explicit TBoardHighlight(TComponent* owner);
  ~TBoardHighlight() override;
  static const TClassInfo& StaticClassInfo();

  bool CreatePopup = true;
  THighlightType HighlightType() const { return FHighlightType; }
  void ApplyHighlightType(THighlightType value);
  const std::string& Title() const { return FTitle; }
  void ApplyTitle(const std::string& value);

  static std::string StripAmpersands(std::string s);
  static std::string MakeNameStem(std::string s);

  void Paint() override;
  void RenderImages();
  // Announced by its popup's caption, as a button that opens and pins it;
  // linked members tell where they stand ("Connectors, 1 of 2"). The
  // description is what the popup explains.
  std::string AccessibleName() const override;
  TAccessibleRole AccessibleRole() const override { return arButton; }
  std::string AccessibleDescription() const override;
  // The keyboard reaches the highlights at run time, as the mouse does.
  bool TabStop() const override { return !Designing(); }
  // The group's index among the menu's top-level items and the highlight's
  // item's index in it; -1 for both without an item.
  std::pair<int, int> MenuPosition() const;
  // The linked group on a board image in the order its members were
  // created; the highlight alone elsewhere.
  std::vector<TBoardHighlight*> LinkedMembers() const;

  // Entering lights the linked group and opens its popup; leaving closes an
  // unpinned popup unless the cursor went into it. WParam 1 marks a
  // notification passed on by a member, which is not passed on again.
  void Dispatch(TMessage& message) override;
  void CMMouseEnter(TMessage& message);
  void CMMouseLeave(TMessage& message);
  void Click() override;
  void ShowPopup();
  void PinPopup();
  void PinAndFocus();
  void SetPopupActive(bool value, bool spread = true);
  void PopupClose(TObject* Sender, TCloseAction& Action);
  void ClearShowing();
  TRadioPanel* RadioPanel() const { return FRadioPanel; }
  // Refuses, silently at run time, a panel that a highlight outside the
  // linked group already uses.
  void ChangeRadioPanel(TRadioPanel* value);
  void SyncRadioPanel(TRadioPanel* value);

  // The menu items of the highlight groups and the popup's buttons.
  void MenuItemClick(TObject* Sender);
  void SetMenuChecked(bool value);
  void PreviousButtonClick(TObject* Sender);
  void NextButtonClick(TObject* Sender);
  void DoneButtonClick(TObject* Sender);

  TColor RingColor() const { return FRingColor; }
  float IdleIntensity() const { return FIdleIntensity; }
  float HotIntensity() const { return FHotIntensity; }
  float LitIntensity() const { return FLitIntensity; }
  const std::string& PopupCaption() const { return FPopupCaption; }
  const std::string& NameStem() const { return FNameStem; }
  bool IsShowing() const { return FShowing; }
  bool Pinned() const { return FPinned; }
  TPopupForm* Popup() const { return FPopup; }
  bool PopupActive() const { return FPopupActive; }
  bool Prepared() const { return FPrepared; }
  TMainMenu* BoardMenu() const { return FBoardMenu; }
  const TBitmap& IdleBitmap() const { return *FIdleBitmap; }
  const TBitmap& HotBitmap() const { return *FHotBitmap; }
  const TBitmap& LitBitmap() const { return *FLitBitmap; }

protected:
  void PrepareFirstPaint();
  void SetBoardMenu(TMainMenu* value);
  // Closes a shown popup and leaves the group without this highlight.
  void ReleasePopup();
  // The popup went without closing: the group is left as a close leaves it.
  void PopupFreed();
  void HandOverMenuItem();
  void RegisterMenuItem();
  TBitmap* ShownImage() const;
  void Notification(TComponent* component, TOperation operation) override;
  bool OnBoardImage() const;
  bool IsGroupMember(const TControl* control) const;
  // Acts on the linked group's members in the parent's control order, the
  // control count taken once; only on a board image.
  template <typename Act>
  void WalkGroup(Act act);
  void PlacePopup(int panelLeft, int panelTop);
  void ClampPopup();
  void BuildPopupContent(int memoHeight);
  // Closes the popup and opens the item `step` places along in the menu
  // group, wrapping around.
  void NavigateMenu(int step);

private:
  void CopyBackground(TBitmap& bitmap);

  std::unique_ptr<TBitmap> FIdleBitmap;
  std::unique_ptr<TBitmap> FHotBitmap;
  std::unique_ptr<TBitmap> FLitBitmap;
  float FIdleIntensity = 0.5f;
  float FHotIntensity = 1.0f;
  float FLitIntensity = 0.75f;
  TColor FRingColor = 0x00FFFF;
  THighlightType FHighlightType = htOptions;
  bool FShowing = false;
  TPopupForm* FPopup = nullptr;
  std::string FTitle;
  std::string FPopupCaption;
  std::string FNameStem;
  TMainMenu* FBoardMenu = nullptr;
  bool FPrepared = false;
  bool FPinned = false;
  TRadioPanel* FRadioPanel = nullptr;
  bool FPopupActive = false;
};

template <typename Act>
void TBoardHighlight::WalkGroup(Act act)
{
  if (!OnBoardImage())
    return;
  TWinControl* parent = Parent();
  const int count = parent->ControlCount();
  for (int i = 0; i < count && i < parent->ControlCount(); ++i)
    if (IsGroupMember(parent->Controls(i)))
      act(static_cast<TBoardHighlight*>(parent->Controls(i)));
}

// Blends the inscribed ellipse into a 32-bit bitmap that holds the
// background; MaxX and MaxY are its width and height less 1.
void RenderRing(TBitmap& bitmap, int MaxX, int MaxY, float Intensity, TColor Color, bool Hot);
