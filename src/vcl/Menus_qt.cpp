// Menu items as Qt actions and menus.

#include "vcl/Controls.h"
#include "vcl/Menus.h"

#include "vcl/qt/Native.h"

#include <QAction>
#include <QBackingStore>
#include <QMenu>
#include <QMenuBar>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>

#include <utility>

struct TMenuItem::Native {
  std::unique_ptr<QAction> action;
  std::unique_ptr<QMenu> submenu;
};

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner)
{}

namespace {

void ApplyAppearance(TMenuItem* item, QAction* action)
{
  action->setText(ToQString(item->Caption()));
  action->setCheckable(item->Checked());
  action->setChecked(item->Checked());
  action->setEnabled(item->Enabled());
}

// The item's action, its submenu filled with its children when it has any.
QAction* BuildAction(TMenuItem* item)
{
  TMenuItem::Native* native = item->NativeItem();
  if (!native->action) {
    native->action = std::make_unique<QAction>();
    QObject::connect(native->action.get(), &QAction::triggered, [item] {
      item->NativeItem()->action->setChecked(item->Checked());
      Guarded(item, [item] { item->Click(); });
    });
  }
  ApplyAppearance(item, native->action.get());
  if (item->Count() == 0) {
    native->action->setMenu(nullptr);
    native->submenu.reset();
    return native->action.get();
  }
  if (!native->submenu)
    native->submenu = std::make_unique<QMenu>();
  native->submenu->clear();
  for (int i = 0; i < item->Count(); ++i)
    if (item->Items(i)->Visible())
      native->submenu->addAction(BuildAction(item->Items(i)));
  native->action->setMenu(native->submenu.get());
  return native->action.get();
}

}

TMenuItem::Native* TMenuItem::NativeItem()
{
  if (!native_)
    native_ = std::make_unique<Native>();
  return native_.get();
}

void TMenuItem::AppearanceChanged()
{
  if (native_ && native_->action)
    ApplyAppearance(this, native_->action.get());
}

namespace {

// A menu bar or a popup menu shows the menu's visible top-level items.
template <typename Shown>
void Fill(Shown* shown, TMenu* menu)
{
  shown->clear();
  TMenuItem* root = menu->Items();
  for (int i = 0; i < root->Count(); ++i)
    if (root->Items(i)->Visible())
      shown->addAction(BuildAction(root->Items(i)));
}

// A form's bar lies above the form's client, so a pass that paints the whole
// window paints the bar after the client's controls, and a menu that their
// paint changed shows in that pass. Asking for a paint of the bar as well
// would cost a second pass, which under X11 first waits for the server to
// take the frame just sent.
class FormMenuBar : public QMenuBar {
public:
  using QMenuBar::QMenuBar;

  void Refill(TMenu* menu)
  {
    if (!PaintInProgress()) {
      Fill(this, menu);
      return;
    }
    setAttribute(Qt::WA_UpdatesDisabled, true);
    Fill(this, menu);
    setAttribute(Qt::WA_UpdatesDisabled, false);
    if (std::exchange(unpainted_, true))
      return;
    // Once the pass is over: one that did not paint the bar leaves it stale.
    QMetaObject::invokeMethod(
        this,
        [this] {
          if (unpainted_)
            update();
        },
        Qt::QueuedConnection);
  }

protected:
  void paintEvent(QPaintEvent* event) override
  {
    if (unpainted_ && PaintsTheWindow() && (QRegion(rect()) - event->region()).isEmpty())
      unpainted_ = false;
    QMenuBar::paintEvent(event);
  }

private:
  // Not a grab or a render into other pixels.
  bool PaintsTheWindow()
  {
    QPainter probe(this);
    return probe.isActive() && probe.paintEngine()->paintDevice() == backingStore()->paintDevice();
  }

  bool unpainted_ = false;
};

}

QMenuBar* NewMenuBar(QWidget* window)
{
  return new FormMenuBar(window);
}

void FillMenuBar(QMenuBar* bar, TMenu* menu)
{
  static_cast<FormMenuBar*>(bar)->Refill(menu);
}

struct TPopupMenu::Native {
  QMenu menu;
};

TPopupMenu::TPopupMenu(TComponent* owner) : TMenu(owner)
{}

TPopupMenu::~TPopupMenu() = default;

void TPopupMenu::Popup(int x, int y)
{
  if (OnPopup)
    OnPopup(this);
  if (!native_)
    native_ = std::make_unique<Native>();
  Fill(&native_->menu, this);
  native_->menu.popup(QPoint(x, y));
}

void TPopupMenu::MenuChanged()
{
  if (native_ && native_->menu.isVisible())
    Fill(&native_->menu, this);
}

TMenuItem::~TMenuItem()
{
  IncludeState(csDestroying);
  if (parent_ != nullptr)
    parent_->Remove(this);
  while (!items_.empty())
    delete items_.back();
}
