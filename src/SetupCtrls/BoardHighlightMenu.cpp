// The highlight groups' menu items, and the popup's Previous, Next and Done.

#include "SetupCtrls/BoardHighlight.h"
#include "SetupCtrls/PopupForm.h"

#include <array>

namespace {

struct MenuGroup {
  const char* caption;
  const char* word;
  // The group goes before the first top-level item with one of these.
  std::array<const char*, 3> before;
};

MenuGroup GroupOf(THighlightType type)
{
  switch (type) {
  case htOptions: return {"&Options", "Options", {"&Help", nullptr, nullptr}};
  case htSettings: return {"&Settings", "Settings", {"&Calibration", "&Options", "&Help"}};
  case htCalibration: return {"&Calibration", "Calibration", {"&Options", "&Help", nullptr}};
  }
  return {"&Settings", "Settings", {"&Calibration", "&Options", "&Help"}};
}

// A title without letters, digits or "_" has an empty stem; its item is
// named with this word instead, as digits alone make no name.
constexpr const char* FallbackStem = "Item";

// The word followed by the lowest number n ≥ 1 that the owner does not use
// yet, compared without regard to case.
std::string UniqueName(const TComponent* owner, const std::string& word)
{
  for (int n = 1;; ++n) {
    const std::string name = word + IntToStr(n);
    if (owner == nullptr || owner->FindComponent(name) == nullptr)
      return name;
  }
}

TMenuItem* ChildCaptioned(const TMenuItem* parent, const std::string& caption)
{
  for (int i = 0; i < parent->Count(); ++i)
    if (parent->Items(i)->Caption() == caption)
      return parent->Items(i);
  return nullptr;
}

int InsertPosition(const TMenuItem* bar, const MenuGroup& group)
{
  for (int i = 0; i < bar->Count(); ++i)
    for (const char* caption : group.before)
      if (caption != nullptr && bar->Items(i)->Caption() == caption)
        return i;
  return bar->Count();
}

}

void TBoardHighlight::RegisterMenuItem()
{
  if (FBoardMenu == nullptr)
    return;
  const MenuGroup group = GroupOf(FHighlightType);
  TMenuItem* bar = FBoardMenu->Items();
  TComponent* owner = FBoardMenu->Owner();
  TMenuItem* groupItem = ChildCaptioned(bar, group.caption);
  if (groupItem != nullptr && ChildCaptioned(groupItem, FTitle) != nullptr)
    return;
  if (groupItem == nullptr) {
    groupItem = new TMenuItem(owner);
    groupItem->SetCaption(group.caption);
    groupItem->SetName(UniqueName(owner, group.word));
    bar->Insert(InsertPosition(bar, group), groupItem);
  }
  if (FTitle.empty())
    return;
  auto* item = new TMenuItem(owner);
  item->SetCaption(FTitle);
  item->SetName(UniqueName(owner, FNameStem.empty() ? FallbackStem : FNameStem));
  item->OnClick = TNotifyEvent(this, &TBoardHighlight::MenuItemClick);
  groupItem->Add(item);
}

void TBoardHighlight::MenuItemClick(TObject* Sender)
{
  const auto* item = Sender != nullptr && Sender->ClassNameIs("TMenuItem") ? static_cast<TMenuItem*>(Sender) : nullptr;
  if (item != nullptr && item->Checked()) {
    if (FPopup != nullptr) {
      FPopup->Close();
      return;
    }
    WalkGroup([Sender](TBoardHighlight* member) {
      if (member->FPopup != nullptr)
        member->MenuItemClick(Sender);
    });
    return;
  }
  Perform(CM_MOUSEENTER, 0, 0);
  PinPopup();
  Perform(CM_MOUSELEAVE, 0, 0);
}

void TBoardHighlight::SetMenuChecked(bool value)
{
  if (FBoardMenu == nullptr)
    return;
  const MenuGroup group = GroupOf(FHighlightType);
  TMenuItem* bar = FBoardMenu->Items();
  for (int i = 0; i < bar->Count(); ++i) {
    if (bar->Items(i)->Caption() != group.caption)
      continue;
    if (TMenuItem* item = ChildCaptioned(bar->Items(i), FTitle)) {
      item->SetChecked(value);
      return;
    }
  }
}

namespace {

// The group captioned like the type's whose children include the title:
// the group and the title's index in it.
std::pair<TMenuItem*, int> FindTitleItem(TMainMenu* menu, const char* groupCaption, const std::string& title)
{
  TMenuItem* bar = menu->Items();
  for (int i = 0; i < bar->Count(); ++i) {
    TMenuItem* group = bar->Items(i);
    if (group->Caption() != groupCaption)
      continue;
    if (TMenuItem* item = ChildCaptioned(group, title))
      return {group, group->IndexOf(item)};
  }
  return {nullptr, -1};
}

}

std::pair<int, int> TBoardHighlight::MenuPosition() const
{
  if (FBoardMenu == nullptr)
    return {-1, -1};
  const auto [group, index] = FindTitleItem(FBoardMenu, GroupOf(FHighlightType).caption, FTitle);
  if (group == nullptr)
    return {-1, -1};
  return {FBoardMenu->Items()->IndexOf(group), index};
}

void TBoardHighlight::HandOverMenuItem()
{
  if (FBoardMenu == nullptr)
    return;
  const auto [group, index] = FindTitleItem(FBoardMenu, GroupOf(FHighlightType).caption, FTitle);
  if (group == nullptr)
    return;
  TMenuItem* item = group->Items(index);
  if (item->OnClick != TNotifyEvent(this, &TBoardHighlight::MenuItemClick))
    return;
  TBoardHighlight* heir = nullptr;
  WalkGroup([this, &heir](TBoardHighlight* member) {
    if (heir == nullptr && member != this)
      heir = member;
  });
  item->OnClick = heir != nullptr ? TNotifyEvent(heir, &TBoardHighlight::MenuItemClick) : TNotifyEvent();
}

void TBoardHighlight::NavigateMenu(int step)
{
  if (FBoardMenu == nullptr)
    return;
  const auto [group, index] = FindTitleItem(FBoardMenu, GroupOf(FHighlightType).caption, FTitle);
  if (group == nullptr)
    return;
  // Items without a handler (a host's own) are stepped over; with none
  // left to go to, the popup stays as it is.
  const int count = group->Count();
  for (int distance = 1; distance <= count; ++distance) {
    TMenuItem* target = group->Items(((index + step * distance) % count + count) % count);
    if (!target->OnClick)
      continue;
    FPopup->Close();
    target->OnClick(this);
    return;
  }
}

void TBoardHighlight::PreviousButtonClick(TObject*)
{
  NavigateMenu(-1);
}

void TBoardHighlight::NextButtonClick(TObject*)
{
  NavigateMenu(1);
}

void TBoardHighlight::DoneButtonClick(TObject*)
{
  FPopup->Close();
}
