#pragma once

// The layer's private bridge to Qt; never included by public headers.

#include "vcl/Controls.h"
#include "vcl/Graphics.h"
#include "vcl/Messages.h"

#include <QColor>
#include <QCursor>
#include <QEvent>
#include <QFont>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <memory>
#include <string>
#include <vector>

QColor ToQColor(TColor color);
QString ToQString(const std::string& text);
std::string FromQString(const QString& text);

// Runs a call that came from Qt; exceptions never reach Qt but go to the
// application's exception handler.
template <typename F>
void Guarded(TObject* sender, F&& call);
void HandleGuardedException(TObject* sender);

template <typename F>
void Guarded(TObject* sender, F&& call)
{
  try {
    call();
  } catch (...) {
    HandleGuardedException(sender);
  }
}

// The platform option for Qt: X11 first where the model asks for it (native
// Wayland still runs where the X server does not answer); empty leaves the
// choice to Qt, as does the user's own choice of platform.
std::string QtPlatformChoice(const std::function<const char*(const char*)>& environment);

// What an HWND points at: something that receives messages by number.
class TWindowHandle {
public:
  virtual ~TWindowHandle() = default;
  virtual QObject* Receiver() const = 0;
  virtual void Deliver(TMessage& message) = 0;
};

// A message posted through the Qt event queue.
class TMessageEvent : public QEvent {
public:
  explicit TMessageEvent(const TMessage& posted) : QEvent(Type()), message(posted) {}
  static QEvent::Type Type();
  TMessage message;
};

// The native window of a windowed control: the outer widget (a top-level
// window for forms) and the client widget that holds the children.
class TNativeWindow : public TWindowHandle {
public:
  // Owns `window` from now on; `client` is the window or a widget in it.
  TNativeWindow(TWinControl* control, std::unique_ptr<QWidget> window, QWidget* client = nullptr);
  ~TNativeWindow() override;

  QWidget* Window() const { return window_; }
  QWidget* Client() const { return client_; }
  TWinControl* Control() const { return control_; }
  QObject* Receiver() const override { return window_; }
  void Deliver(TMessage& message) override;
  // The windowed control whose native window holds the widget, if any.
  static TWinControl* ControlOf(const QWidget* widget);

  // Set while geometry passes between the model and the native window, in
  // either direction, so that its echo does not travel back.
  bool syncingGeometry = false;

private:
  class Events;
  TWinControl* control_;
  QPointer<QWidget> window_;
  QWidget* client_;
  std::unique_ptr<Events> events_;
};

inline TNativeWindowPtr MakeNativeWindow(
    TWinControl* control, std::unique_ptr<QWidget> window, QWidget* client = nullptr)
{
  return TNativeWindowPtr(new TNativeWindow(control, std::move(window), client));
}

// A widget whose pixels the layer paints (forms' client areas, panels).
// While it has the keyboard focus, the focus moves among its control's
// graphic tab stops before it leaves.
class TSurfaceWidget : public QWidget {
public:
  TSurfaceWidget(TWinControl* control, QWidget* parent = nullptr);
  void Detach() { control_ = nullptr; }
  // Tells screen readers which graphic child has the focus, once the
  // events under way (Qt's own news of this widget's focus) are through.
  void AnnounceGraphicFocus();

protected:
  void paintEvent(QPaintEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool focusNextPrevChild(bool next) override;

private:
  bool PressGraphicKey(const QKeyEvent& key);
  void UpdateFocusCue();
  TWinControl* control_;
  bool announcing_ = false;
};

// The top-level widget that a window of Qt's shows, if it is one.
QWidget* WidgetOfWindow(const QWindow* window);
// Tells GetCursorPos where a mouse move or an enter put the pointer, and
// WidgetAt the window it came to; or that a leave took it where the events
// no longer tell.
void NotePointer(const QObject* receiver, const QEvent& event);
// The widget under a point of the screen. Where the last pointer event put
// the pointer, found in the window that event came to; elsewhere the window
// system is asked, a round trip that waits while the server is busy.
QWidget* WidgetAt(const QPoint& at);
// Whether GetCursorPos answers without a round trip to the window system.
bool CursorPosKnownWithoutAsking();

class QMenuBar;
class TMenu;
// A form's menu bar, and the menu it shows.
QMenuBar* NewMenuBar(QWidget* window);
void FillMenuBar(QMenuBar* bar, TMenu* menu);

// Makes the application's style the one Qt chose, except that the icon each
// menu bar asks for as it is made, its extension button's, is read when it
// is first drawn: Qt reads it from a file through every image plugin
// installed, before the first paint, for a button that rarely shows.
void UseApplicationStyle();

// The control the pointer is over at a screen point on `widget`: a graphic
// control there, else the windowed control whose native window holds the
// widget; nil over widgets of no control.
TControl* ControlAt(const QWidget* widget, const QPoint& global);

// Puts the shape a control asks for on the native widget under the pointer,
// and gives that widget its own shape back when the pointer leaves it or the
// control asks for crDefault.
class TPointerShape {
public:
  // The pointer is at a screen point over `widget` (nil: over none of ours).
  void Update(QWidget* widget, const QPoint& global);

private:
  void Show(QWidget* widget, TCursor cursor);
  void Restore();
  QPointer<QWidget> widget_;
  bool had_own_ = false;
  QCursor own_;
};

// Hints as tooltips, and context menus from the mouse, the Menu key and
// Shift+F10, for the widgets of every control of the application.
class TControlInput : public QObject {
protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

QFont ToQFont(const TFont& font);

// Text that a paint at a device pixel ratio above 1 draws over the scaled
// back buffer afterwards, at full resolution, so that it stays crisp.
struct TDeferredText {
  QPoint at; // baseline start, in the buffer's pixels
  QString text;
  QFont font;
  QColor color;
  QRect clip;
};

// While one lives, TCanvas::TextOut on back buffers collects its text here
// instead of drawing it.
class TTextDeferral {
public:
  TTextDeferral();
  ~TTextDeferral();
  TTextDeferral(const TTextDeferral&) = delete;
  TTextDeferral& operator=(const TTextDeferral&) = delete;
  static TTextDeferral* Active();
  std::vector<TDeferredText> texts;

private:
  TTextDeferral* previous_;
};
