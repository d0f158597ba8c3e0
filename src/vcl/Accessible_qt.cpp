// What a screen reader sees of the layer's windows: forms as windows named
// by their titles; painted surfaces with, in their control's child order, the
// native windows of windowed children and, as virtual children, the graphic
// controls, which have no widget of their own.

#include "vcl/qt/Accessible.h"

#include "vcl/Controls.h"
#include "vcl/Forms.h"
#include "vcl/qt/Native.h"

#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QWindow>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

QAccessible::Role ToQRole(TAccessibleRole role)
{
  switch (role) {
  case arClient: return QAccessible::Client;
  case arStaticText: return QAccessible::StaticText;
  case arButton: return QAccessible::Button;
  case arGraphic: return QAccessible::Graphic;
  case arGrouping: return QAccessible::Grouping;
  }
  return QAccessible::Client;
}

// The windowed control whose client area the surface shows; nil once the
// control has let go of it.
TWinControl* ControlOfSurface(const QWidget* surface)
{
  // The last test refuses a widget that belongs to the control without being its client, such as
  // an outer window around it.
  TWinControl* control = TNativeWindow::ControlOf(surface);
  if (control == nullptr || !control->HandleAllocated() || control->Native()->Client() != surface)
    return nullptr;
  return control;
}

// What a control tells about itself, its lines as a reader expects them.
QString TextOf(const TControl& control, QAccessible::Text t)
{
  // Only the name and the description are filled in; for any other kind of text the result is
  // empty.
  std::string text;
  if (t == QAccessible::Name)
    text = control.AccessibleName();
  else if (t == QAccessible::Description)
    text = control.AccessibleDescription();
  return ToQString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).trimmed();
}

bool IsChildOf(const TWinControl* parent, const TControl* control)
{
  for (int i = 0; i < parent->ControlCount(); ++i)
    if (parent->Controls(i) == control)
      return true;
  return false;
}

// Stands for one graphic control of a surface in Qt's cache of accessible
// interfaces, which frees the control's interface when this object goes.
class TGraphicAnchor : public QObject {
public:
  // As a Qt child of the surface the anchor is deleted along with it. Surface() casts parent()
  // back unchecked, so an anchor must not be given another parent.
  TGraphicAnchor(QWidget* surface, TControl* control) : QObject(surface), control_(control) {}

  QWidget* Surface() const { return static_cast<QWidget*>(parent()); }
  bool StandsFor(const TControl* control) const { return control == control_; }
  // The control while it is still a child of the surface's control. The
  // pointer is only compared until then: the control may be gone.
  TControl* Control() const
  {
    const TWinControl* owner = ControlOfSurface(Surface());
    return owner != nullptr && IsChildOf(owner, control_) ? control_ : nullptr;
  }

private:
  TControl* control_;
};

// Keeps no control pointer: each question goes through the anchor again. A control that has left
// the surface therefore gives an invalid, invisible interface with no role, an empty text and an
// empty rectangle.
class TGraphicAccessible : public QAccessibleObject, public QAccessibleActionInterface {
public:
  explicit TGraphicAccessible(TGraphicAnchor* anchor) : QAccessibleObject(anchor) {}

  // The base test comes first because Control() goes through the anchor, which the base class
  // reports as gone.
  bool isValid() const override { return QAccessibleObject::isValid() && Control() != nullptr; }
  QWindow* window() const override { return Anchor()->Surface()->window()->windowHandle(); }
  QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(Anchor()->Surface()); }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }

  QString text(QAccessible::Text t) const override
  {
    const TControl* control = Control();
    return control != nullptr ? TextOf(*control, t) : QString();
  }
  QAccessible::Role role() const override
  {
    const TControl* control = Control();
    return control != nullptr ? ToQRole(control->AccessibleRole()) : QAccessible::NoRole;
  }
  QAccessible::State state() const override
  {
    const TControl* control = Control();
    QAccessible::State state;
    state.invisible = control == nullptr || !control->Showing();
    state.disabled = control != nullptr && !control->Enabled();
    const auto* graphic = dynamic_cast<const TGraphicControl*>(control);
    // A missing control was marked invisible above, so it cannot pass here. The graphic control
    // has no widget to hold the focus; it counts as focused when the surface has Qt's focus and
    // the parent control names it as its focused graphic.
    if (graphic != nullptr && graphic->TabStop() && !state.invisible && !state.disabled) {
      state.focusable = true;
      state.focused = Anchor()->Surface()->hasFocus() && graphic->Parent()->FocusedGraphic() == graphic;
    }
    return state;
  }
  QRect rect() const override
  {
    const TControl* control = Control();
    if (control == nullptr)
      return {};
    // Left and Top count from the surface's corner while a reader expects screen coordinates, so
    // the corner is mapped and the size taken as it is.
    const QPoint topLeft = Anchor()->Surface()->mapToGlobal(QPoint(control->Left(), control->Top()));
    return {topLeft, QSize(control->Width(), control->Height())};
  }

  void* interface_cast(QAccessible::InterfaceType type) override
  {
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
  }
  // A button presses as a click does.
  QStringList actionNames() const override
  {
    const TControl* control = Control();
    if (control == nullptr || control->AccessibleRole() != arButton || !control->Enabled())
      return {};
    return {pressAction()};
  }
  void doAction(const QString& action) override
  {
    // Asking for the names again refuses a press on a control that was disabled or left the
    // surface after the reader listed its actions. It also ensures that Control() is not null
    // below.
    if (!actionNames().contains(action))
      return;
    TControl* control = Control();
    Guarded(control, [control] { control->Click(); });
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
  TGraphicAnchor* Anchor() const { return static_cast<TGraphicAnchor*>(object()); }
  TControl* Control() const { return Anchor()->Control(); }
};

// A windowed control answers with the interface of its native window, or null while it has no
// handle. A graphic one is looked up by its anchor among the surface's children, so repeated calls
// give the same interface and only the first creates one.
QAccessibleInterface* GraphicOrWindowInterface(QWidget* surface, TControl* control)
{
  if (auto* windowed = dynamic_cast<TWinControl*>(control)) {
    if (!windowed->HandleAllocated())
      return nullptr;
    return QAccessible::queryAccessibleInterface(windowed->Native()->Window());
  }
  for (QObject* child : surface->children())
    if (auto* anchor = dynamic_cast<TGraphicAnchor*>(child); anchor != nullptr && anchor->StandsFor(control))
      return QAccessible::queryAccessibleInterface(anchor);
  auto* accessible = new TGraphicAccessible(new TGraphicAnchor(surface, control));
  // Registering hands the interface to Qt's cache, which owns it from here on. Without this step a
  // later query for the anchor would find nothing, as LayerFactory has no interface to offer for
  // it.
  QAccessible::registerAccessibleInterface(accessible);
  return accessible;
}

// A window's parts as a reader meets them: top to bottom, then left to
// right, except that the graphic tab stops keep their tab order among the
// places they take.
std::vector<TControl*> ReadingOrder(const TWinControl& parent)
{
  std::vector<TControl*> order;
  for (int i = 0; i < parent.ControlCount(); ++i)
    order.push_back(parent.Controls(i));
  // The sort is stable, so controls at the same position keep their child order.
  std::stable_sort(order.begin(), order.end(), [](const TControl* a, const TControl* b) {
    return std::pair(a->Top(), a->Left()) < std::pair(b->Top(), b->Left());
  });
  std::vector<TGraphicControl*> tabList;
  parent.GetGraphicTabList(tabList);
  // Take graphics A at top 10 and B at 30, a label at 20 between them, and the tab list B, A. The
  // sorted order A, label, B becomes B, label, A: the label stays and the tab stops share out
  // their two places. Each place is tested before it is overwritten and each match is itself in
  // the list, so next does not run past the end.
  auto next = tabList.begin();
  for (TControl*& control : order)
    if (std::find(tabList.begin(), tabList.end(), control) != tabList.end())
      control = *next++;
  return order;
}

class TSurfaceAccessible : public QAccessibleWidget {
public:
  explicit TSurfaceAccessible(QWidget* surface) : QAccessibleWidget(surface) {}

  QString text(QAccessible::Text t) const override
  {
    // For a form's client area this is null and Qt's own answer stands, which keeps a reader from
    // hearing the form's name twice.
    const TWinControl* control = WholeWindowOf();
    if (control != nullptr && (t == QAccessible::Name || t == QAccessible::Description))
      return TextOf(*control, t);
    return QAccessibleWidget::text(t);
  }
  QAccessible::Role role() const override
  {
    const TWinControl* control = WholeWindowOf();
    return control != nullptr ? ToQRole(control->AccessibleRole()) : QAccessibleWidget::role();
  }

  // The list is rebuilt for each question so that it follows controls that come, go or move. An
  // index is good only until the next such change.
  int childCount() const override { return static_cast<int>(Children().size()); }
  QAccessibleInterface* child(int index) const override
  {
    const std::vector<QAccessibleInterface*> children = Children();
    if (index < 0 || index >= static_cast<int>(children.size()))
      return nullptr;
    return children[static_cast<std::size_t>(index)];
  }
  int indexOfChild(const QAccessibleInterface* child) const override
  {
    // Comparing pointers works because a control keeps its cached interface from one call to the
    // next.
    const std::vector<QAccessibleInterface*> children = Children();
    for (std::size_t i = 0; i < children.size(); ++i)
      if (children[i] == child)
        return static_cast<int>(i);
    return -1;
  }
  QAccessibleInterface* focusChild() const override
  {
    // Qt itself knows only which widget has the focus. When the surface holds it on behalf of a
    // graphic control, the reader has to be given that control's interface instead.
    const TWinControl* control = ControlOfSurface(widget());
    if (control == nullptr || !widget()->hasFocus() || control->FocusedGraphic() == nullptr)
      return QAccessibleWidget::focusChild();
    return InterfaceOf(control->FocusedGraphic());
  }
  QAccessibleInterface* childAt(int x, int y) const override
  {
    TWinControl* control = ControlOfSurface(widget());
    if (control == nullptr)
      return nullptr;
    // The point comes in screen coordinates; ControlAtPos is asked in the surface's own.
    const QPoint local = widget()->mapFromGlobal(QPoint(x, y));
    TControl* hit = control->ControlAtPos(Point(local.x(), local.y()));
    return hit != nullptr ? InterfaceOf(hit) : nullptr;
  }

private:
  // The control when the surface is its whole native window. A form's
  // client area is named by its window's title already.
  TWinControl* WholeWindowOf() const
  {
    TWinControl* control = ControlOfSurface(widget());
    return control != nullptr && control->Native()->Window() == widget() ? control : nullptr;
  }

  std::vector<QAccessibleInterface*> Children() const
  {
    // Runs before the control is tested, so a surface whose control has let go of it drops its
    // anchors as well.
    ForgetDepartedControls();
    std::vector<QAccessibleInterface*> children;
    const TWinControl* control = ControlOfSurface(widget());
    if (control == nullptr)
      return children;
    // Children without an interface, such as windowed ones with no handle yet, are left out, so an
    // index here need not match one of the control's own child list.
    for (TControl* child : ReadingOrder(*control))
      if (QAccessibleInterface* accessible = InterfaceOf(child))
        children.push_back(accessible);
    return children;
  }

  QAccessibleInterface* InterfaceOf(TControl* control) const { return GraphicOrWindowInterface(widget(), control); }

  // Controls that left the surface take their interfaces with them.
  void ForgetDepartedControls() const
  {
    // The loop runs over a copy, since deleting an anchor takes it out of the widget's live list
    // of children.
    const QObjectList children = widget()->children();
    for (QObject* child : children)
      if (auto* anchor = dynamic_cast<TGraphicAnchor*>(child); anchor != nullptr && anchor->Control() == nullptr)
        delete anchor;
  }
};

// Qt takes a plain top-level widget for a part of a window.
class TFormWindowAccessible : public QAccessibleWidget {
public:
  explicit TFormWindowAccessible(QWidget* window) : QAccessibleWidget(window, QAccessible::Window) {}

  QString text(QAccessible::Text t) const override
  {
    const TWinControl* form = TNativeWindow::ControlOf(widget());
    // Only the description comes from the form. The name is left to Qt, which takes it from the
    // window's title.
    if (form != nullptr && t == QAccessible::Description)
      return TextOf(*form, t);
    return QAccessibleWidget::text(t);
  }
};

bool IsFormWindow(const QWidget* widget)
{
  return widget->isWindow() && dynamic_cast<TCustomForm*>(TNativeWindow::ControlOf(widget)) != nullptr;
}

// Qt asks this for an object that has no cached interface yet, and null passes the question on.
// Surfaces are tested first, so a surface that is itself a top-level window still shows its child
// controls.
QAccessibleInterface* LayerFactory(const QString&, QObject* object)
{
  if (auto* surface = dynamic_cast<TSurfaceWidget*>(object))
    return new TSurfaceAccessible(surface);
  if (object->isWidgetType() && IsFormWindow(static_cast<QWidget*>(object)))
    return new TFormWindowAccessible(static_cast<QWidget*>(object));
  return nullptr;
}

bool IsLayerAccessible(QAccessibleInterface* accessible)
{
  return dynamic_cast<TSurfaceAccessible*>(accessible) != nullptr ||
      dynamic_cast<TFormWindowAccessible*>(accessible) != nullptr;
}

// An interface made before the factory was installed, or before the widget was known as a form's
// window, stays in Qt's cache and would go on answering. Deleting it sends the next query through
// LayerFactory. If none existed, the query here creates one, and it is kept when it is the layer's
// own.
void ForgetForeignInterface(QWidget* widget)
{
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
  if (accessible != nullptr && !IsLayerAccessible(accessible))
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(accessible));
}

}

void MakeAccessible(QWidget* window, QWidget* client)
{
  // Qt ignores a factory that is already installed, so this may run for each new window. The
  // window must be tied to its control by now, because IsFormWindow asks for that control.
  QAccessible::installFactory(LayerFactory);
  for (QWidget* widget : {window, client})
    if (dynamic_cast<TSurfaceWidget*>(widget) != nullptr || IsFormWindow(widget))
      ForgetForeignInterface(widget);
}

void AnnounceFocus(QWidget* surface, TControl* graphic)
{
  // With no assistive tool listening, no anchor or interface is created just for the event.
  if (!QAccessible::isActive())
    return;
  QAccessibleEvent event(GraphicOrWindowInterface(surface, graphic), QAccessible::Focus);
  QAccessible::updateAccessibility(&event);
}
