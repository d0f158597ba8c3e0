/*
 * Keeps menu items as a tree and reports changes to the menu that holds it. A TMenu creates one
 * root item with a back pointer to itself, so an item finds its menu by climbing the parent links.
 * A change in which items show goes through StructureChanged to the menu's virtual MenuChanged,
 * while caption, check mark and enabled state touch just the one item through AppearanceChanged.
 * Being in the tree is separate from being owned: Insert and Remove set and clear the parent link
 * but free nothing.
 */
#include "vcl/Menus.h"

#include "vcl/Forms.h"
#include "vcl/TypInfo.h"

#include <algorithm>

const TClassInfo& TMenuItem::StaticClassInfo()
{
  // The defaults repeat the initial values of the fields, so change both together.
  static const TClassInfo info("TMenuItem", &TComponent::StaticClassInfo(), FactoryOf<TMenuItem>(),
      {
          {"Caption", Prop::String(&TMenuItem::Caption, &TMenuItem::SetCaption)},
          {"Checked", Prop::Boolean(&TMenuItem::Checked, &TMenuItem::SetChecked).Default("False")},
          {"Enabled", Prop::Boolean(&TMenuItem::Enabled, &TMenuItem::SetEnabled).Default("True")},
          {"Visible", Prop::Boolean(&TMenuItem::Visible, &TMenuItem::SetVisible).Default("True")},
          {"OnClick", Prop::Event(&TMenuItem::OnClick)},
      });
  return info;
}

void TMenuItem::GetChildren(const TGetChildProc& proc, const TComponent* root) const
{
  for (TMenuItem* item : items_)
    if (item->Owner() == root)
      proc(item);
}

void TMenuItem::SetCaption(const std::string& value)
{
  if (value != caption_) {
    caption_ = value;
    AppearanceChanged();
  }
}

void TMenuItem::SetChecked(bool value)
{
  if (value != checked_) {
    checked_ = value;
    AppearanceChanged();
  }
}

void TMenuItem::SetEnabled(bool value)
{
  if (value != enabled_) {
    enabled_ = value;
    AppearanceChanged();
  }
}

void TMenuItem::SetVisible(bool value)
{
  // Hidden items are left out when the shown menu is filled, so this needs a refill, not just a
  // new look.
  if (value != visible_) {
    visible_ = value;
    StructureChanged();
  }
}

TMenuItem* TMenuItem::Items(int index) const
{
  if (index < 0 || index >= Count())
    throw EListError("Menu index out of range");
  return items_[static_cast<std::size_t>(index)];
}

int TMenuItem::IndexOf(const TMenuItem* item) const
{
  const auto found = std::find(items_.begin(), items_.end(), item);
  return found == items_.end() ? -1 : static_cast<int>(found - items_.begin());
}

void TMenuItem::Add(TMenuItem* item)
{
  Insert(Count(), item);
}

void TMenuItem::Insert(int index, TMenuItem* item)
{
  // An item has one parent at a time, so moving it takes a Remove first. Both checks run before
  // anything changes.
  if (item->parent_ != nullptr)
    throw EInvalidOperation("Menu inserted twice");
  if (index < 0 || index > Count())
    throw EListError("Menu index out of range");
  // An index equal to Count appends: with three items, 0 to 3 are accepted.
  items_.insert(items_.begin() + index, item);
  item->parent_ = this;
  StructureChanged();
}

void TMenuItem::Delete(int index)
{
  Remove(Items(index));
}

void TMenuItem::Remove(TMenuItem* item)
{
  // Throws before the parent link is touched if the item belongs elsewhere.
  if (std::erase(items_, item) == 0)
    throw EListError("Menu item not found");
  item->parent_ = nullptr;
  StructureChanged();
}

TMenu* TMenuItem::GetParentMenu() const
{
  const TMenuItem* root = this;
  while (root->parent_ != nullptr)
    root = root->parent_;
  return root->menu_;
}

void TMenuItem::Click()
{
  if (OnClick)
    OnClick(this);
}

void TMenuItem::SetParentComponent(TComponent* parent)
{
  if (auto* menu = dynamic_cast<TMenu*>(parent))
    menu->Items()->Add(this);
  else if (auto* item = dynamic_cast<TMenuItem*>(parent))
    item->Add(this);
}

void TMenuItem::StructureChanged()
{
  // Children of a dying item remove themselves from it one by one; this spares a refill for each.
  if (ComponentState().Contains(csDestroying))
    return;
  if (TMenu* menu = GetParentMenu(); menu != nullptr && !menu->ComponentState().Contains(csDestroying))
    menu->MenuChanged();
}

TMenu::TMenu(TComponent* owner) : TComponent(owner), items_(new TMenuItem(this))
{
  // Only the root carries this pointer, so GetParentMenu returns null for a tree outside any menu.
  items_->menu_ = this;
}

const TClassInfo& TMenu::StaticClassInfo()
{
  static const TClassInfo info("TMenu", &TComponent::StaticClassInfo(), nullptr, {});
  return info;
}

void TMenu::GetChildren(const TGetChildProc& proc, const TComponent* root) const
{
  items_->GetChildren(proc, root);
}

TMainMenu::TMainMenu(TComponent* owner) : TMenu(owner)
{}

const TClassInfo& TMainMenu::StaticClassInfo()
{
  static const TClassInfo info("TMainMenu", &TMenu::StaticClassInfo(), FactoryOf<TMainMenu>(), {});
  return info;
}

void TMainMenu::MenuChanged()
{
  if (Screen == nullptr)
    return;
  // Several forms may share the menu, so the loop does not stop at the first match.
  for (int i = 0; i < Screen->FormCount(); ++i)
    if (Screen->Forms(i)->Menu() == this)
      Screen->Forms(i)->MenuChanged();
}

const TClassInfo& TPopupMenu::StaticClassInfo()
{
  static const TClassInfo info("TPopupMenu", &TMenu::StaticClassInfo(), FactoryOf<TPopupMenu>(),
      {
          {"AutoPopup", Prop::Boolean(&TPopupMenu::AutoPopup, &TPopupMenu::SetAutoPopup).Default("True")},
          {"OnPopup", Prop::Event(&TPopupMenu::OnPopup)},
      });
  return info;
}

void TPopupMenu::SetPopupComponent(TComponent* value)
{
  ReplaceReference(popup_component_, value);
}

void TPopupMenu::Notification(TComponent* component, TOperation operation)
{
  TMenu::Notification(component, operation);
  // Drops the pointer to a removed component, which would otherwise dangle.
  if (operation == opRemove && component == popup_component_)
    popup_component_ = nullptr;
}
