/*
 * Draws a highlight on a board picture and ties it to a popup, a menu item and the other
 * highlights of its group. The title and type decide the group, the caption and the look; the
 * first paint at run time renders three bitmaps and connects the board's menu, and later paints
 * only copy the bitmap that fits the current state. The radio panel, menu and popup are separate
 * components, so Notification drops the references when they are removed.
 */
#include "SetupCtrls/BoardHighlight.h"

#include "SetupCtrls/BoardImage.h"
#include "SetupCtrls/PopupForm.h"
#include "SetupCtrls/RadioPanel.h"
#include "vcl/TypInfo.h"

#include <algorithm>

namespace {

const TEnumNames<THighlightType> HighlightTypeNames = {
    {"htOptions", htOptions},
    {"htSettings", htSettings},
    {"htCalibration", htCalibration},
};

struct TypeLook {
  TColor ring;
  float idle;
  float hot;
  float lit;
};

// The three numbers are the idle, hot and lit intensities that ShownImage's bitmaps stand for.
// TColor is ordered blue, green, red, so the rings are blue, yellow and red; a value outside the
// enumeration gets the htSettings look.
TypeLook LookOf(THighlightType type)
{
  switch (type) {
  case htOptions: return {0xFF0000, 0.25f, 1.0f, 0.5f};
  case htSettings: return {0x00FFFF, 0.5f, 1.0f, 0.75f};
  case htCalibration: return {0x0000FF, 0.5f, 1.0f, 0.75f};
  }
  return {0x00FFFF, 0.5f, 1.0f, 0.75f};
}

}

TBoardHighlight::TBoardHighlight(TComponent* owner) : TGraphicControl(owner)
{
  SetControlStyle(TControlStyle(ControlStyle()).Include(csReplicatable));
  SetWidth(65);
  SetHeight(65);
  FIdleBitmap = std::make_unique<TBitmap>();
  FHotBitmap = std::make_unique<TBitmap>();
  FLitBitmap = std::make_unique<TBitmap>();
  // The type starts at its first value, so that this fills the look.
  ApplyHighlightType(htSettings);
}

// A host may free a highlight while the program runs: its group is left as
// if the popup had closed, and its menu item with a handler that lives.
TBoardHighlight::~TBoardHighlight()
{
  // Popup and menu item are let go while the bitmaps still exist, since ShownImage hands those out
  // for painting.
  ReleasePopup();
  HandOverMenuItem();
  FIdleBitmap.reset();
  FHotBitmap.reset();
  FLitBitmap.reset();
}

// The table is built on the first call and shared afterwards. The default given for HighlightType
// matches the type the constructor applies, and the two must be changed together.
const TClassInfo& TBoardHighlight::StaticClassInfo()
{
  using H = TBoardHighlight;
  static const TClassInfo info("TBoardHighlight", &TGraphicControl::StaticClassInfo(), FactoryOf<TBoardHighlight>(),
      {
          {"Align", Prop::Inherited()},
          {"Anchors", Prop::Inherited()},
          {"Constraints", Prop::Inherited()},
          {"CreatePopup", Prop::Field(&H::CreatePopup).Default("True")},
          {"Enabled", Prop::Inherited()},
          {"HighlightType",
              Prop::Enum(&H::HighlightType, &H::ApplyHighlightType, HighlightTypeNames).Default("htSettings")},
          {"ParentShowHint", Prop::Inherited()},
          {"RadioPanel", Prop::Reference(&H::RadioPanel, &H::ChangeRadioPanel)},
          {"ShowHint", Prop::Inherited()},
          {"Title", Prop::String(&H::Title, &H::ApplyTitle)},
          {"Visible", Prop::Inherited()},
          {"OnClick", Prop::Inherited()},
          {"OnMouseDown", Prop::Inherited()},
          {"OnMouseMove", Prop::Inherited()},
          {"OnMouseUp", Prop::Inherited()},
      },
      PublishedByEveryControl());
  return info;
}

void TBoardHighlight::ApplyHighlightType(THighlightType value)
{
  if (value == FHighlightType)
    return;
  FHighlightType = value;
  const TypeLook look = LookOf(value);
  FRingColor = look.ring;
  FIdleIntensity = look.idle;
  FHotIntensity = look.hot;
  FLitIntensity = look.lit;
  Invalidate();
}

// Derives both texts from the raw title: "&Input Range" gives the caption "Input Range" and the
// name stem "InputRange".
void TBoardHighlight::ApplyTitle(const std::string& value)
{
  if (value == FTitle)
    return;
  FTitle = value;
  FPopupCaption = StripAmpersands(value);
  FNameStem = MakeNameStem(value);
}

std::string TBoardHighlight::StripAmpersands(std::string s)
{
  for (std::size_t at = s.find('&'); at != std::string::npos; at = s.find('&'))
    s.erase(at, 1);
  return s;
}

// Reduces a title to a valid identifier: "8 A/D Inputs" loses its leading digit and space, then
// the slash and the inner space, and becomes "ADInputs". A title with no letter or underscore,
// such as "123", ends up empty.
std::string TBoardHighlight::MakeNameStem(std::string s)
{
  if (s.empty() || IsValidIdent(s))
    return s;
  while (!s.empty() && !IsLetter(s.front()) && s.front() != '_')
    s.erase(0, 1);
  // The first character has already been accepted, so the scan starts at the second; with an empty
  // string the loop does not run.
  std::size_t at = 1;
  while (at < s.size()) {
    if (IsLetter(s[at]) || IsDigit(s[at]) || s[at] == '_')
      ++at;
    else
      s.erase(at, 1);
  }
  return s;
}

void TBoardHighlight::Paint()
{
  if (Designing()) {
    // Rendered anew on each design-time paint, so that edited properties show at once.
    RenderImages();
  } else if (!FPrepared) {
    PrepareFirstPaint();
    // Set only after the preparation returns, so one that throws is attempted again at the next
    // paint.
    FPrepared = true;
  }
  BitBlt(Canvas()->Handle(), 0, 0, Width(), Height(), ShownImage()->Canvas()->Handle(), 0, 0, SRCCOPY);
}

// Both flags give the hot image, either one alone the lit image, and neither the idle image. The
// highlight keeps ownership of the bitmap.
TBitmap* TBoardHighlight::ShownImage() const
{
  if (FPopupActive && FShowing)
    return FHotBitmap.get();
  if (FPopupActive || FShowing)
    return FLitBitmap.get();
  return FIdleBitmap.get();
}

void TBoardHighlight::PrepareFirstPaint()
{
  RenderImages();
  if (Parent() != nullptr && Parent()->ClassNameIs("TBoardImage")) {
    SetBoardMenu(static_cast<TBoardImage*>(Parent())->Menu());
    RegisterMenuItem();
  } else {
    SetBoardMenu(nullptr);
  }
}

void TBoardHighlight::SetBoardMenu(TMainMenu* value)
{
  ReplaceReference(FBoardMenu, value);
}

bool TBoardHighlight::OnBoardImage() const
{
  return Parent() != nullptr && Parent()->ClassNameIs("TBoardImage");
}

// The class name is tested before the cast, which is unchecked. Titles are compared with their
// ampersands, so "&Gain" and "Gain" form different groups; a highlight is a member of its own
// group.
bool TBoardHighlight::IsGroupMember(const TControl* control) const
{
  if (control == nullptr || !control->ClassNameIs("TBoardHighlight"))
    return false;
  const auto* other = static_cast<const TBoardHighlight*>(control);
  return other->FTitle == FTitle && other->FHighlightType == FHighlightType;
}

// Away from a board image the group is just this highlight, so the result is not empty there.
std::vector<TBoardHighlight*> TBoardHighlight::LinkedMembers() const
{
  if (!OnBoardImage())
    return {const_cast<TBoardHighlight*>(this)};
  std::vector<TBoardHighlight*> members;
  for (int i = 0; i < Parent()->ControlCount(); ++i)
    if (IsGroupMember(Parent()->Controls(i)))
      members.push_back(static_cast<TBoardHighlight*>(Parent()->Controls(i)));
  // Sorting by component index makes the numbering independent of the order in which the parent
  // lists its controls; equal indexes keep that order.
  std::stable_sort(members.begin(), members.end(),
      [](const TBoardHighlight* a, const TBoardHighlight* b) { return a->ComponentIndex() < b->ComponentIndex(); });
  return members;
}

// A lone highlight is named by its caption, while the second of three reads "Gain, 2 of 3".
std::string TBoardHighlight::AccessibleName() const
{
  const std::vector<TBoardHighlight*> members = LinkedMembers();
  if (members.size() < 2)
    return FPopupCaption;
  const auto at = std::find(members.begin(), members.end(), this) - members.begin();
  return FPopupCaption + ", " + IntToStr(static_cast<int>(at) + 1) + " of " +
      IntToStr(static_cast<int>(members.size()));
}

std::string TBoardHighlight::AccessibleDescription() const
{
  return FRadioPanel != nullptr ? FRadioPanel->Lines()->Text() : std::string();
}

void TBoardHighlight::Notification(TComponent* component, TOperation operation)
{
  TGraphicControl::Notification(component, operation);
  if (operation != opRemove)
    return;
  // AccessibleDescription follows this pointer after a null test alone, so it must not outlive the
  // panel.
  if (component == FRadioPanel)
    FRadioPanel = nullptr;
  if (component == FBoardMenu)
    FBoardMenu = nullptr;
  if (component == FPopup)
    PopupFreed();
}
