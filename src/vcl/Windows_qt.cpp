// Messages, hidden windows, timers and the cursor, on Qt.

#include "vcl/Windows.h"
#include "vcl/qt/Native.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTimerEvent>
#include <QWidget>
#include <QWindow>

#include <map>
#include <optional>

namespace {

bool& TimersRefused()
{
  static bool refused = false;
  return refused;
}

std::optional<TPoint>& CursorOverride()
{
  static std::optional<TPoint> point;
  return point;
}

// Where Qt's mouse events last put the pointer, and the window they came to.
// Over the program's windows they report every move, to the application's
// filters even where no widget tracks the mouse; once the pointer has left a
// window they tell nothing.
struct TPointerFromEvents {
  TPoint at;
  // While a button is held the pressed window gets the moves, wherever the
  // pointer is: the window under it is not known then.
  QPointer<QWidget> window;
};

std::optional<TPointerFromEvents>& PointerFromEvents()
{
  static std::optional<TPointerFromEvents> pointer;
  return pointer;
}

// The cursor's place where it is known without asking the window system,
// which is a round trip and waits while the server is busy: right after a
// window's first frame, for 20 ms under Xvfb.
std::optional<TPoint> KnownCursorPos()
{
  if (CursorOverride())
    return CursorOverride();
  if (PointerFromEvents())
    return PointerFromEvents()->at;
  return std::nullopt;
}

QWidget* TopLevelOf(const QObject* receiver)
{
  if (const auto* widget = qobject_cast<const QWidget*>(receiver))
    return widget->window();
  return WidgetOfWindow(qobject_cast<const QWindow*>(receiver));
}

// A window that only receives messages: posted ones and its timers.
class TUtilityWindow : public QObject, public TWindowHandle {
public:
  explicit TUtilityWindow(TWndMethod method) : method_(method) {}

  QObject* Receiver() const override { return const_cast<TUtilityWindow*>(this); }

  void Deliver(TMessage& message) override
  {
    Guarded(nullptr, [&] { method_(message); });
  }

  bool Start(UINT_PTR id, UINT elapse)
  {
    Stop(id);
    // Precise: a period of 100 ms should not come late by several.
    const int timer = startTimer(static_cast<int>(elapse), Qt::PreciseTimer);
    if (timer == 0)
      return false;
    timers_[id] = timer;
    return true;
  }

  bool Stop(UINT_PTR id)
  {
    const auto found = timers_.find(id);
    if (found == timers_.end())
      return false;
    killTimer(found->second);
    timers_.erase(found);
    return true;
  }

protected:
  bool event(QEvent* event) override
  {
    if (event->type() == TMessageEvent::Type()) {
      Deliver(static_cast<TMessageEvent*>(event)->message);
      return true;
    }
    return QObject::event(event);
  }

  void timerEvent(QTimerEvent* event) override
  {
    for (const auto& [id, timer] : timers_)
      if (timer == event->timerId()) {
        TMessage message{WM_TIMER, id, 0, 0};
        Deliver(message);
        return;
      }
  }

private:
  TWndMethod method_;
  std::map<UINT_PTR, int> timers_;
};

}

bool PostMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
  if (window == nullptr)
    return false;
  QCoreApplication::postEvent(window->Receiver(), new TMessageEvent(TMessage{msg, wParam, lParam, 0}));
  return true;
}

HWND AllocateHWnd(TWndMethod method)
{
  return new TUtilityWindow(method);
}

void DeallocateHWnd(HWND window)
{
  delete window;
}

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, void*)
{
  auto* utility = dynamic_cast<TUtilityWindow*>(window);
  if (utility == nullptr || TimersRefused() || !utility->Start(id, elapse))
    return 0;
  return id;
}

bool KillTimer(HWND window, UINT_PTR id)
{
  auto* utility = dynamic_cast<TUtilityWindow*>(window);
  return utility != nullptr && utility->Stop(id);
}

void SetTimersRefused(bool refused)
{
  TimersRefused() = refused;
}

bool GetCursorPos(TPoint* point)
{
  if (const std::optional<TPoint> known = KnownCursorPos()) {
    *point = *known;
    return true;
  }
  const QPoint at = QCursor::pos();
  *point = Point(at.x(), at.y());
  return true;
}

bool CursorPosKnownWithoutAsking()
{
  return KnownCursorPos().has_value();
}

QWidget* WidgetOfWindow(const QWindow* window)
{
  if (window == nullptr)
    return nullptr;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->windowHandle() == window)
      return widget;
  return nullptr;
}

void NotePointer(const QObject* receiver, const QEvent& event)
{
  const auto* pointing = dynamic_cast<const QSinglePointEvent*>(&event);
  if (pointing == nullptr || (event.type() != QEvent::MouseMove && event.type() != QEvent::Enter)) {
    PointerFromEvents().reset();
    return;
  }
  const QPoint at = pointing->globalPosition().toPoint();
  QWidget* window = pointing->buttons() == Qt::NoButton ? TopLevelOf(receiver) : nullptr;
  PointerFromEvents() = TPointerFromEvents{Point(at.x(), at.y()), window};
}

QWidget* WidgetAt(const QPoint& at)
{
  const std::optional<TPointerFromEvents>& pointer = PointerFromEvents();
  QWidget* window = pointer && !CursorOverride() && pointer->at == Point(at.x(), at.y()) ? pointer->window : nullptr;
  const QPoint local = window != nullptr ? window->mapFromGlobal(at) : QPoint();
  if (window == nullptr || !window->isVisible() || !window->rect().contains(local))
    return QApplication::widgetAt(at);
  QWidget* child = window->childAt(local);
  return child != nullptr ? child : window;
}

void SetCursorPosOverride(const TPoint* point)
{
  if (point != nullptr)
    CursorOverride() = *point;
  else
    CursorOverride().reset();
}
