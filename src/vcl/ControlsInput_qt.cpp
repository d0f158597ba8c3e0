// What the controls show at the pointer on Qt: hints as native tooltips,
// cursors as Qt's shapes, popup menus as native context menus.

#include "vcl/Controls.h"
#include "vcl/Forms.h"
#include "vcl/qt/Native.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QToolTip>

namespace {

// The widget lies in the control's client area (a memo's viewport does, a
// form's menu bar does not).
bool InClientArea(const TWinControl& control, const QWidget* widget)
{
  // isAncestorOf does not count a widget as its own ancestor, hence the separate equality test.
  const QWidget* client = control.Native()->Client();
  return widget == client || client->isAncestorOf(widget);
}

// Where the control lies, in `widget`'s coordinates.
QRect PlaceOn(const TControl& control, const QWidget* widget)
{
  // A windowed control is measured by its own window widget. Any other control has only a position
  // in its parent's client widget, so it must have a parent here. Both ways pass through global
  // coordinates, because `widget` need not be the widget the control is placed in.
  if (const auto* windowed = dynamic_cast<const TWinControl*>(&control)) {
    const QWidget* window = windowed->Native()->Window();
    return QRect(widget->mapFromGlobal(window->mapToGlobal(QPoint(0, 0))), window->size());
  }
  const QWidget* client = control.Parent()->Native()->Client();
  const QPoint topLeft = client->mapToGlobal(QPoint(control.Left(), control.Top()));
  return QRect(widget->mapFromGlobal(topLeft), QSize(control.Width(), control.Height()));
}

// crDefault, crArrow and any number without a case of its own end as the arrow.
Qt::CursorShape ShapeOf(TCursor cursor)
{
  switch (cursor) {
  case crNone: return Qt::BlankCursor;
  case crCross: return Qt::CrossCursor;
  case crIBeam: return Qt::IBeamCursor;
  case crSizeNESW: return Qt::SizeBDiagCursor;
  case crSizeNS: return Qt::SizeVerCursor;
  case crSizeNWSE: return Qt::SizeFDiagCursor;
  case crSizeWE: return Qt::SizeHorCursor;
  case crUpArrow: return Qt::UpArrowCursor;
  case crHourGlass:
  case crSQLWait: return Qt::WaitCursor;
  case crDrag: return Qt::DragMoveCursor;
  case crMultiDrag: return Qt::DragCopyCursor;
  case crNoDrop:
  case crNo: return Qt::ForbiddenCursor;
  case crHSplit: return Qt::SplitHCursor;
  case crVSplit: return Qt::SplitVCursor;
  case crAppStart: return Qt::BusyCursor;
  case crHelp: return Qt::WhatsThisCursor;
  case crHandPoint: return Qt::PointingHandCursor;
  case crSizeAll: return Qt::SizeAllCursor;
  default: return Qt::ArrowCursor;
  }
}

bool ShowHintAt(QWidget* widget, const QHelpEvent& help)
{
  const TWinControl* windowed = TNativeWindow::ControlOf(widget);
  if (windowed == nullptr || !InClientArea(*windowed, widget))
    return false;
  TControl* control = ControlAt(widget, help.globalPos());
  const TControl* hinted = Application != nullptr && Application->ShowHint ? GetHintControl(control) : nullptr;
  const std::string text = hinted != nullptr ? GetShortHint(hinted->Hint()) : std::string();
  // An empty text hides a tooltip left from another control. The area given to showText is that of
  // the control under the pointer, even where the text came from a different control through
  // GetHintControl.
  if (text.empty())
    QToolTip::hideText();
  else
    QToolTip::showText(help.globalPos(), ToQString(text), widget, PlaceOn(*control, widget));
  // True even without a hint: the event is used up, and the widget does not go on to show a
  // tooltip of its own.
  return true;
}

bool OpenContextMenu(TWinControl* control, LPARAM at)
{
  // Starts at 0 so that a Perform that does not complete counts as no menu opened, and the event
  // goes on to the widget.
  LRESULT opened = 0;
  Guarded(control, [&] { opened = control->Perform(WM_CONTEXTMENU, 0, at); });
  return opened != 0;
}

// A context menu asked for from the keyboard opens at the control, as the
// library's does. Where the window system reports the Menu key both as a
// key and as a context menu event, the first opens the menu, and the menu
// then takes the second.
bool ContextMenu(QWidget* widget, const QContextMenuEvent& event)
{
  TWinControl* control = TNativeWindow::ControlOf(widget);
  if (control == nullptr || !InClientArea(*control, widget))
    return false;
  // The point (-1, -1) is the WM_CONTEXTMENU convention for a menu requested without a pointer
  // position.
  if (event.reason() == QContextMenuEvent::Keyboard)
    return OpenContextMenu(control, MakeLParam(-1, -1));
  return OpenContextMenu(control, MakeLParam(event.globalPos().x(), event.globalPos().y()));
}

bool ContextMenuKey(QWidget* widget, const QKeyEvent& key)
{
  // The keypad flag is masked out because the modifiers are compared for equality. Shift+F10
  // matches, while Ctrl+Shift+F10 does not.
  const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
  const bool menuKey = (key.key() == Qt::Key_Menu && modifiers == Qt::NoModifier) ||
      (key.key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier);
  TWinControl* control = menuKey ? TNativeWindow::ControlOf(widget) : nullptr;
  // The key press is taken only if a menu opened; otherwise the widget still receives it.
  return control != nullptr && OpenContextMenu(control, MakeLParam(-1, -1));
}

}

TControl* ControlAt(const QWidget* widget, const QPoint& global)
{
  TWinControl* windowed = TNativeWindow::ControlOf(widget);
  if (windowed == nullptr || !InClientArea(*windowed, widget))
    return windowed;
  const QPoint local = windowed->Native()->Client()->mapFromGlobal(global);
  TControl* child = windowed->ControlAtPos(Point(local.x(), local.y()));
  // Only a child without a window of its own is returned in place of the windowed control. The
  // result is null only when the widget belongs to no control.
  return child != nullptr && !InheritsFrom<TWinControl>(child) ? child : windowed;
}

void TPointerShape::Update(QWidget* widget, const QPoint& global)
{
  const TWinControl* windowed = TNativeWindow::ControlOf(widget);
  const bool client = windowed != nullptr && InClientArea(*windowed, widget);
  // Outside a client area crDefault is passed, which makes Show give the widget its own cursor
  // back.
  Show(widget, client ? ShownCursor(ControlAt(widget, global)) : crDefault);
}

// At most one widget has its cursor replaced at a time. Moving to another widget, or asking for
// crDefault, first restores the one held.
void TPointerShape::Show(QWidget* widget, TCursor cursor)
{
  if (widget != widget_ || cursor == crDefault)
    Restore();
  if (widget == nullptr || cursor == crDefault)
    return;
  // The widget's own cursor is saved only on the first change. With crHandPoint followed by
  // crCross on the same widget, the second call skips this block; otherwise own_ would hold the
  // hand and Restore would bring back the wrong shape.
  if (widget_ != widget) {
    widget_ = widget;
    had_own_ = widget->testAttribute(Qt::WA_SetCursor);
    own_ = widget->cursor();
  }
  widget->setCursor(ShapeOf(cursor));
}

void TPointerShape::Restore()
{
  if (widget_.isNull())
    return;
  // A widget that had no cursor set was showing an inherited one, so it is unset rather than given
  // own_, which would pin that shape and cut it off from its parent's later changes.
  if (had_own_)
    widget_->setCursor(own_);
  else
    widget_->unsetCursor();
  widget_ = nullptr;
}

// Returning true stops the event before the widget sees it, so each handler returns true only for
// what it has dealt with. The isWidgetType test is what makes the cast to QWidget valid.
bool TControlInput::eventFilter(QObject* watched, QEvent* event)
{
  if (!watched->isWidgetType())
    return false;
  auto* widget = static_cast<QWidget*>(watched);
  switch (event->type()) {
  case QEvent::ToolTip: return ShowHintAt(widget, *static_cast<QHelpEvent*>(event));
  case QEvent::ContextMenu: return ContextMenu(widget, *static_cast<QContextMenuEvent*>(event));
  case QEvent::KeyPress: return ContextMenuKey(widget, *static_cast<QKeyEvent*>(event));
  default: return false;
  }
}

TPoint TWinControl::ClientOrigin() const
{
  // Before the native window exists there is no widget to ask, so the inherited calculation is
  // used.
  if (!native_)
    return TControl::ClientOrigin();
  const QPoint origin = native_->Client()->mapToGlobal(QPoint(0, 0));
  return Point(origin.x(), origin.y());
}
