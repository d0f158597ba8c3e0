#pragma once

#include "vcl/Classes.h"

#include <memory>
#include <vector>

class TMenu;

// A menu item; items with children are submenus (or menu bar entries).
class TMenuItem : public TComponent {
  VCL_CLASS(TMenuItem)
public:
  explicit TMenuItem(TComponent* owner);
  ~TMenuItem() override;
  static const TClassInfo& StaticClassInfo();

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& value);
  // Only the program sets the check mark; choosing the item never toggles it.
  bool Checked() const { return checked_; }
  void SetChecked(bool value);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool value);
  bool Visible() const { return visible_; }
  void SetVisible(bool value);

  int Count() const { return static_cast<int>(items_.size()); }
  TMenuItem* Items(int index) const;
  TMenuItem* Parent() const { return parent_; }
  int IndexOf(const TMenuItem* item) const;
  void Add(TMenuItem* item);
  void Insert(int index, TMenuItem* item);
  void Delete(int index);
  void Remove(TMenuItem* item);
  TMenu* GetParentMenu() const;

  virtual void Click();
  TNotifyEvent OnClick;

  void SetParentComponent(TComponent* parent) override;
  bool HasParent() const override { return true; }
  // The items owned by `root`, in menu order.
  void GetChildren(const TGetChildProc& proc, const TComponent* root) const override;

  struct Native;
  Native* NativeItem();

private:
  friend class TMenu;
  void StructureChanged();
  void AppearanceChanged();
  std::string caption_;
  bool checked_ = false;
  bool enabled_ = true;
  bool visible_ = true;
  TMenuItem* parent_ = nullptr;
  TMenu* menu_ = nullptr;
  std::vector<TMenuItem*> items_;
  std::unique_ptr<Native> native_;
};

class TMenu : public TComponent {
  VCL_CLASS(TMenu)
public:
  explicit TMenu(TComponent* owner);
  static const TClassInfo& StaticClassInfo();
  // The invisible root whose children are the menu's top-level items.
  TMenuItem* Items() const { return items_; }
  // The top-level items owned by `root`, in menu order.
  void GetChildren(const TGetChildProc& proc, const TComponent* root) const override;

protected:
  friend class TMenuItem;
  virtual void MenuChanged() {}

private:
  TMenuItem* items_;
};

// The menu bar of a form.
class TMainMenu : public TMenu {
  VCL_CLASS(TMainMenu)
public:
  explicit TMainMenu(TComponent* owner);
  static const TClassInfo& StaticClassInfo();

protected:
  void MenuChanged() override;
};

// A menu shown at a point: a control's context menu (TControl::PopupMenu).
class TPopupMenu : public TMenu {
  VCL_CLASS(TPopupMenu)
public:
  explicit TPopupMenu(TComponent* owner);
  ~TPopupMenu() override;
  static const TClassInfo& StaticClassInfo();

  // Runs OnPopup, then shows the menu with its top-left corner at the
  // screen point and returns at once; a chosen item's OnClick runs later.
  virtual void Popup(int x, int y);
  // Whether a control opens the menu by itself on a right click or the
  // keyboard's context menu keys.
  bool AutoPopup() const { return auto_popup_; }
  void SetAutoPopup(bool value) { auto_popup_ = value; }
  // The control the menu was last opened over.
  TComponent* PopupComponent() const { return popup_component_; }
  void SetPopupComponent(TComponent* value);

  TNotifyEvent OnPopup;

  struct Native;

protected:
  void MenuChanged() override;
  void Notification(TComponent* component, TOperation operation) override;

private:
  bool auto_popup_ = true;
  TComponent* popup_component_ = nullptr;
  std::unique_ptr<Native> native_;
};
