#pragma once

// What a user sees of the controls at the pointer and the keyboard, read
// through Qt on the offscreen platform: the active window, the open context
// menu, the tooltip, the pointer's shape.

#include "vcl/Forms.h"
#include "vcl/qt/Native.h"

#include <QAction>
#include <QApplication>
#include <QHelpEvent>
#include <QMenu>
#include <QTest>
#include <QToolTip>

#include <string>
#include <vector>

// Shows the form and waits until its window is the active one.
inline bool ShowActive(TCustomForm& form)
{
  form.Show();
  form.Native()->Window()->activateWindow();
  return QTest::qWaitForWindowActive(form.Native()->Window());
}

// Presses a key where the keyboard focus is.
inline void PressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
  QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}

inline QMenu* OpenMenu()
{
  return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// The open context menu's items, a check mark before the ticked ones; empty
// when no menu is open.
inline std::vector<std::string> OpenMenuItems()
{
  std::vector<std::string> items;
  if (QMenu* menu = OpenMenu())
    for (const QAction* action : menu->actions())
      items.push_back((action->isChecked() ? "[x] " : "") + action->text().toStdString());
  return items;
}

// Where the open context menu's top-left corner is on screen.
inline TPoint OpenMenuAt()
{
  const QPoint at = OpenMenu() != nullptr ? OpenMenu()->pos() : QPoint(-1, -1);
  return Point(at.x(), at.y());
}

// Chooses the open menu's item of that text.
inline void ChooseMenuItem(const std::string& text)
{
  QMenu* menu = OpenMenu();
  for (QAction* action : menu->actions())
    if (action->text().toStdString() == text) {
      menu->close();
      action->trigger();
      return;
    }
}

inline void CloseMenus()
{
  while (QWidget* popup = QApplication::activePopupWidget())
    popup->close();
}

// The tooltip that shows when the pointer rests at a point of the control's
// client area; empty when none shows.
inline std::string TooltipAt(TWinControl& control, TPoint at)
{
  QToolTip::hideText();
  if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }))
    return "(an earlier tooltip stays)";
  QWidget* client = control.Native()->Client();
  const QPoint local(at.X, at.Y);
  QHelpEvent help(QEvent::ToolTip, local, client->mapToGlobal(local));
  QApplication::sendEvent(client, &help);
  return QToolTip::isVisible() ? QToolTip::text().toStdString() : std::string();
}

// The pointer's shape once the pointer is at a point of the control's client
// area.
inline Qt::CursorShape CursorShapeAt(TWinControl& control, TPoint at)
{
  static TPoint pointer;
  const QPoint global = control.Native()->Client()->mapToGlobal(QPoint(at.X, at.Y));
  pointer = Point(global.x(), global.y());
  SetCursorPosOverride(&pointer);
  Application->UpdateMouseControl();
  SetCursorPosOverride(nullptr);
  QWidget* widget = QApplication::widgetAt(global);
  return widget != nullptr ? widget->cursor().shape() : Qt::BlankCursor;
}

// Sends a right click's context menu event to a point of the control's
// client area.
inline void RightClickAt(TWinControl& control, TPoint at)
{
  QWidget* client = control.Native()->Client();
  const QPoint local(at.X, at.Y);
  QContextMenuEvent event(QContextMenuEvent::Mouse, local, client->mapToGlobal(local));
  QApplication::sendEvent(client, &event);
}
