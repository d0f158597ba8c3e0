// The native side of forms, the application's message loop and the screen.

#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/Resources.h"
#include "vcl/qt/Native.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QMenuBar>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <cmath>
#include <cstdlib>
#include <optional>

namespace {

QMenuBar* MenuBarOf(QWidget* window)
{
  return window->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
}

// A Wayland client neither places its top-level windows nor learns where
// they are: the compositor does both.
bool PlatformPlacesWindows()
{
  return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

// The title bar's buttons follow the border style, with the library's
// default border icons: tool windows have only a close button.
Qt::WindowFlags DecorationFlags(TFormBorderStyle style)
{
  const Qt::WindowFlags titled = Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
  switch (style) {
  case bsNone: return Qt::Window | Qt::FramelessWindowHint;
  case bsSingle:
  case bsSizeable: return Qt::Window | titled | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint;
  case bsDialog: return Qt::Dialog | titled | Qt::WindowSystemMenuHint;
  case bsToolWindow:
  case bsSizeToolWin: return Qt::Tool | titled;
  }
  return Qt::Window;
}

}

TNativeWindowPtr TCustomForm::CreateNative()
{
  auto window = std::make_unique<QWidget>(nullptr, Qt::Window);
  auto* layout = new QVBoxLayout(window.get());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* client = new TSurfaceWidget(this, window.get());
  layout->addWidget(client);
  return MakeNativeWindow(this, std::move(window), client);
}

void TCustomForm::InitializeNative()
{
  ApplyWindowFlags();
  Native()->Window()->setWindowTitle(ToQString(Caption()));
  MenuChanged();
  SyncNativeBounds();
}

void TCustomForm::ApplyWindowFlags()
{
  if (!HandleAllocated())
    return;
  QWidget* window = Native()->Window();
  Qt::WindowFlags flags = DecorationFlags(border_style_);
  if (form_style_ == fsStayOnTop)
    flags |= Qt::WindowStaysOnTopHint;
  if (window->windowFlags() == flags)
    return;
  const bool wasVisible = window->isVisible();
  window->setWindowFlags(flags);
  if (wasVisible)
    window->show();
}

void TCustomForm::MenuChanged()
{
  if (!HandleAllocated())
    return;
  QWidget* window = Native()->Window();
  QMenuBar* bar = MenuBarOf(window);
  if (menu_ == nullptr) {
    delete bar;
  } else {
    if (bar == nullptr) {
      bar = NewMenuBar(window);
      static_cast<QVBoxLayout*>(window->layout())->setMenuBar(bar);
    }
    FillMenuBar(bar, menu_);
    // As high as the frame table says, so that the client area is the
    // model's; higher where the style's items need it (qt6ct, GTK themes),
    // or the bar would hide them, and the model's client area gives way.
    menu_bar_height_ = std::max(MenuBarHeight, bar->sizeHint().height());
    bar->setFixedHeight(menu_bar_height_);
  }
  SyncNativeBounds();
}

void TCustomForm::SyncNativeBounds()
{
  if (!HandleAllocated() || Native()->syncingGeometry)
    return;
  if (PaintInProgress()) {
    QMetaObject::invokeMethod(
        Native()->Window(), [this] { Guarded(this, [this] { SyncNativeBounds(); }); }, Qt::QueuedConnection);
    return;
  }
  QWidget* window = Native()->Window();
  const TFrameMetrics frame = FrameMetrics(border_style_);
  const int chrome = frame.caption + 2 * frame.border + MenuHeight();
  TFlagScope syncing(Native()->syncingGeometry);
  Native()->Client()->setMinimumSize(
      std::max(0, Constraints()->MinWidth() - 2 * frame.border), std::max(0, Constraints()->MinHeight() - chrome));
  const bool systemPlaces = (position_ == poDefault || position_ == poDefaultPosOnly) && !shown_once_;
  if (!systemPlaces && PlatformPlacesWindows())
    window->move(Left(), Top());
  window->resize(ClientWidth(), ClientHeight() + MenuHeight());
}

void TCustomForm::NativeMovedOrResized(int left, int top, int clientWidth, int clientHeight)
{
  const TFrameMetrics frame = FrameMetrics(border_style_);
  if (!PlatformPlacesWindows()) {
    left = Left();
    top = Top();
  }
  TFlagScope syncing(Native()->syncingGeometry);
  SetBounds(left, top, clientWidth + 2 * frame.border, clientHeight + frame.caption + 2 * frame.border + MenuHeight());
}

void TCustomForm::SyncNativeVisible()
{
  if (!Visible()) {
    if (HandleAllocated() && Native()->Window()->isVisible()) {
      const bool hadFocus = Native()->Window()->isActiveWindow();
      Native()->Window()->hide();
      if (hadFocus)
        ReturnFocusLater();
      if (OnHide)
        OnHide(this);
    }
    return;
  }
  const bool first = !shown_once_;
  if (first)
    ApplyPositionRule();
  HandleNeeded();
  shown_once_ = true;
  QWidget* window = Native()->Window();
  if (window->isVisible())
    return;
  KeepAboveMainForm();
  if (first && window_state_ == wsMaximized)
    window->showMaximized();
  else
    window->show();
  if (OnShow)
    OnShow(this);
}

// The window system keeps the other forms above the main one and, where it
// places windows itself, opens them near it. Set at every show: a change of
// window flags makes a new native window.
void TCustomForm::KeepAboveMainForm()
{
  TCustomForm* main = Application != nullptr ? Application->MainForm() : nullptr;
  if (main == nullptr || main == this || !main->HandleAllocated())
    return;
  QWindow* over = main->Native()->Window()->windowHandle();
  if (over == nullptr)
    return;
  QWidget* window = Native()->Window();
  window->winId();
  window->windowHandle()->setTransientParent(over);
}

void TCustomForm::SetWindowState(TWindowState value)
{
  if (value == window_state_)
    return;
  window_state_ = value;
  if (!HandleAllocated() || !Native()->Window()->isVisible())
    return;
  QWidget* window = Native()->Window();
  switch (value) {
  case wsMaximized: window->showMaximized(); break;
  case wsMinimized: window->showMinimized(); break;
  case wsNormal: window->showNormal(); break;
  }
}

void TCustomForm::TextChanged()
{
  if (HandleAllocated())
    Native()->Window()->setWindowTitle(ToQString(Caption()));
}

void TCustomForm::BringToFront()
{
  if (HandleAllocated() && Visible())
    Native()->Window()->raise();
}

namespace {

// Counts the calls that give a form the focus.
unsigned focusRequests = 0;

}

void TCustomForm::ReturnFocusLater()
{
  const unsigned requests = focusRequests;
  QMetaObject::invokeMethod(
      Native()->Window(),
      [this, requests] {
        if (focusRequests == requests)
          Guarded(this, [this] { ReturnFocus(); });
      },
      Qt::QueuedConnection);
}

void TCustomForm::SetFocus()
{
  ++focusRequests;
  if (!Visible())
    throw EInvalidOperation("Cannot focus a disabled or invisible window");
  HandleNeeded();
  QWidget* window = Native()->Window();
  window->raise();
  window->activateWindow();
  TWinControl* focus = active_control_ != nullptr && active_control_->CanFocus() ? active_control_ : nullptr;
  // Without an active control, the control that had the focus last gets it
  // back as the window activates; failing that, the first one takes it.
  if (focus == nullptr && window->focusWidget() != nullptr)
    return;
  if (focus == nullptr)
    focus = FirstFocusControl();
  if (focus == nullptr)
    focus = this;
  focus->HandleNeeded();
  focus->Native()->Client()->setFocus(Qt::ActiveWindowFocusReason);
}

void TCustomForm::FocusInitialControl()
{
  if (Native()->Window()->focusWidget() != nullptr)
    return;
  TWinControl* focus =
      active_control_ != nullptr && active_control_->CanFocus() ? active_control_ : FirstFocusControl();
  if (focus != nullptr && focus->HandleAllocated())
    focus->Native()->Client()->setFocus(Qt::ActiveWindowFocusReason);
}

bool TCustomForm::Active() const
{
  return HandleAllocated() && Native()->Window()->isActiveWindow();
}

namespace {

// The frame of a top-level window, where the platform reports one.
std::optional<QRect> NativeFrame(QWidget* window)
{
  const QWindow* handle = window->windowHandle();
  if (handle == nullptr || handle->frameMargins().isNull())
    return std::nullopt;
  return handle->frameGeometry();
}

}

TRect TCustomForm::WindowRect() const
{
  if (HandleAllocated())
    if (const std::optional<QRect> frame = NativeFrame(Native()->Window()))
      return Bounds(frame->x(), frame->y(), frame->width(), frame->height());
  return BoundsRect();
}

namespace {

TCustomForm* FormOf(const QWindow* window)
{
  const QWidget* widget = WidgetOfWindow(window);
  return widget != nullptr ? dynamic_cast<TCustomForm*>(TNativeWindow::ControlOf(widget)) : nullptr;
}

// The form whose window frame holds the point, where the window system draws
// frames: the active window first, then those that stay on top.
TCustomForm* FormFrameAt(const QPoint& point)
{
  TCustomForm* found = nullptr;
  int foundRank = -1;
  for (int i = 0; i < Screen->FormCount(); ++i) {
    TCustomForm* form = Screen->Forms(i);
    if (!form->HandleAllocated() || !form->Native()->Window()->isVisible())
      continue;
    QWidget* window = form->Native()->Window();
    const std::optional<QRect> frame = NativeFrame(window);
    if (!frame || !frame->contains(point))
      continue;
    const int rank = window->isActiveWindow() ? 2 : form->FormStyle() == fsStayOnTop ? 1 : 0;
    if (rank > foundRank) {
      found = form;
      foundRank = rank;
    }
  }
  return found;
}

// Mouse moves anywhere in the application update the control under the
// cursor.
class TMouseWatcher : public QObject {
protected:
  bool eventFilter(QObject* watched, QEvent* event) override
  {
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::Enter:
    case QEvent::Leave:
      NotePointer(watched, *event);
      if (Application != nullptr)
        Guarded(Application, [] { Application->UpdateMouseControl(); });
      break;
    default: break;
    }
    return false;
  }
};

// A change of the desktop's palette reaches every form.
class TPaletteWatcher : public QObject {
protected:
  bool eventFilter(QObject* watched, QEvent* event) override
  {
    if (watched != qApp || event->type() != QEvent::ApplicationPaletteChange || Screen == nullptr)
      return false;
    for (int i = 0; i < Screen->FormCount(); ++i) {
      TCustomForm* form = Screen->Forms(i);
      Guarded(form, [form] { form->Perform(CM_SYSCOLORCHANGE, 0, 0); });
    }
    return false;
  }
};

// The control that a native widget shows, unless it is on its way out.
TWinControl* LiveControlOf(const QWidget* widget)
{
  TWinControl* control = TNativeWindow::ControlOf(widget);
  TCustomForm* form = GetParentForm(control);
  const auto going = [](const TComponent* component) { return component->ComponentState().Contains(csDestroying); };
  return control != nullptr && form != nullptr && !going(control) && !going(form) ? control : nullptr;
}

}

struct TApplication::Native {
  QMetaObject::Connection idle;
  QMetaObject::Connection focusWindow;
  QMetaObject::Connection focusWidget;
  TMouseWatcher mouse;
  TPaletteWatcher palette;
  TControlInput input;
  TPointerShape pointer;
  // The window system reports nothing while the pointer is over another
  // program's window, a frame included: leaving a frame is polled for.
  QTimer framePoll;
  // The last window of the program that had the focus.
  QPointer<QWindow> lastFocusWindow;
  bool firstPaintWaitOver = false;
};

TApplication::TApplication(TComponent* owner) : TComponent(owner), native_(std::make_unique<Native>())
{
  title_ = FromQString(QCoreApplication::applicationName());
  native_->idle = QObject::connect(
      QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, [this] { Idle(); });
  // Both report a focus that moves to another form; the first to arrive
  // tells, and the second finds it told.
  native_->focusWindow = QObject::connect(qApp, &QGuiApplication::focusWindowChanged, [this](QWindow* window) {
    Guarded(this, [&] {
      if (window != nullptr) {
        RememberFocusReturn(FormOf(native_->lastFocusWindow), FormOf(window));
        native_->lastFocusWindow = window;
      }
      FocusMoved(FormOf(window), nullptr);
    });
  });
  native_->focusWidget = QObject::connect(qApp, &QApplication::focusChanged, [this](QWidget*, QWidget* now) {
    if (TWinControl* control = LiveControlOf(now))
      Guarded(this, [&] { FocusMoved(GetParentForm(control), control); });
  });
  qApp->installEventFilter(&native_->mouse);
  qApp->installEventFilter(&native_->palette);
  qApp->installEventFilter(&native_->input);
  native_->framePoll.setInterval(50);
  QObject::connect(&native_->framePoll, &QTimer::timeout, [this] { Guarded(this, [this] { UpdateMouseControl(); }); });
}

namespace {

QPoint CursorPos()
{
  TPoint cursor;
  GetCursorPos(&cursor);
  return QPoint(cursor.X, cursor.Y);
}

}

// Over a form's window frame the pointer is over the form; the window
// system reports no event when it leaves the frame, so that is polled for.
void TApplication::UpdateMouseControl()
{
  const QPoint at = CursorPos();
  QWidget* widget = WidgetAt(at);
  TControl* control = ControlAt(widget, at);
  TCustomForm* frame = control == nullptr && Screen != nullptr ? FormFrameAt(at) : nullptr;
  if (frame != nullptr) {
    control = frame;
    native_->framePoll.start();
  } else {
    native_->framePoll.stop();
  }
  native_->pointer.Update(frame == nullptr ? widget : nullptr, at);
  if (control == mouse_control_)
    return;
  TControl* previous = mouse_control_;
  mouse_control_ = control;
  if (previous != nullptr)
    previous->Perform(CM_MOUSELEAVE, 0, 0);
  if (control != nullptr && control == mouse_control_)
    control->Perform(CM_MOUSEENTER, 0, 0);
}

void TApplication::UpdateCursor()
{
  const QPoint at = CursorPos();
  native_->pointer.Update(WidgetAt(at), at);
}

TApplication::~TApplication()
{
  IncludeState(csDestroying);
  qApp->removeEventFilter(&native_->mouse);
  qApp->removeEventFilter(&native_->palette);
  qApp->removeEventFilter(&native_->input);
  QObject::disconnect(native_->idle);
  QObject::disconnect(native_->focusWindow);
  QObject::disconnect(native_->focusWidget);
  DestroyComponents();
}

// What showing the main form raises (its OnShow, say) is reported as the
// loop reports everything, and the loop runs all the same.
void TApplication::Run()
{
  if (main_form_ != nullptr && ShowMainForm)
    Guarded(this, [this] { main_form_->Show(); });
  // A paint that the window system has yet to ask for still counts as
  // pending work: idle time starts after the main window's first paint.
  QTimer::singleShot(1000, [this] {
    native_->firstPaintWaitOver = true;
    Idle();
  });
  if (!terminated_)
    QApplication::exec();
}

// Ends the loop at once: quitting through Qt would first ask every window to
// close, which the layer's forms answer by hiding.
void TApplication::Terminate()
{
  terminated_ = true;
  QCoreApplication::exit(0);
}

void TApplication::ProcessMessages()
{
  QCoreApplication::processEvents();
}

// Reached from Qt (the dispatcher about to wait, two timers): an exception
// is reported and the next idle moment runs again.
void TApplication::Idle()
{
  if (in_idle_ || terminated_ || WaitingForFirstPaint())
    return;
  bool done = true;
  {
    TFlagScope idling(in_idle_);
    Guarded(this, [&] {
      // A pointer whose place the events have not told is over no window
      // of the program's yet: its enter event will tell.
      if (CursorPosKnownWithoutAsking())
        UpdateMouseControl();
      if (OnIdle)
        OnIdle(this, done);
    });
  }
  if (!done)
    IdleAgainSoon();
}

void TApplication::IdleAgainSoon()
{
  QTimer::singleShot(0, [this] { Idle(); });
}

bool TApplication::WaitingForFirstPaint() const
{
  return main_form_ != nullptr && main_form_->Visible() && !main_form_->Painted() && !native_->firstPaintWaitOver;
}

void TApplication::ShowException(const std::exception& e)
{
  std::string message = e.what();
  if (!message.empty() && message.back() > '.')
    message += '.';
  MessageBox(message, title_, MB_OK | MB_ICONSTOP);
}

int TApplication::MessageBox(const std::string& text, const std::string& caption, unsigned flags)
{
  return ShowMessageBox(text, caption, flags);
}

int TScreen::Width() const
{
  return width_override_ > 0 ? width_override_ : QGuiApplication::primaryScreen()->geometry().width();
}

int TScreen::Height() const
{
  return height_override_ > 0 ? height_override_ : QGuiApplication::primaryScreen()->geometry().height();
}

int TScreen::PixelsPerInch() const
{
  if (pixels_per_inch_override_ > 0)
    return pixels_per_inch_override_;
  return static_cast<int>(std::lround(ScreenPixelsPerInch * QGuiApplication::primaryScreen()->devicePixelRatio()));
}

TRect TScreen::WorkAreaRect() const
{
  if (width_override_ > 0 && height_override_ > 0)
    return Rect(0, 0, width_override_, height_override_);
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  return Bounds(area.x(), area.y(), area.width(), area.height());
}

namespace {

std::unique_ptr<QApplication>& PlatformApplication()
{
  static std::unique_ptr<QApplication> application;
  return application;
}

void LoadApplicationIcon()
{
  const TResourceData data = FindResource("MAINICON");
  if (data.empty())
    return;
  TIcon icon;
  try {
    icon.LoadFromData(data);
  } catch (const EInvalidGraphic&) {
    qWarning("The window icon could not be loaded; the windows show the platform's own");
    return;
  }
  TBitmap pixels(icon.Width(), icon.Height());
  icon.Draw(*pixels.Canvas(), Rect(0, 0, icon.Width(), icon.Height()));
  const QImage image(pixels.ScanLine(0), pixels.Width(), pixels.Height(), pixels.BytesPerLine(), QImage::Format_ARGB32);
  QApplication::setWindowIcon(QIcon(QPixmap::fromImage(image)));
}

// The application's name is what Qt announces to screen readers and gives
// X11 windows as their class, its first argument their instance name. A
// display name of Qt's own would be appended to every window title, so none
// is set.
void ApplyNames(const TApplicationNames& names)
{
  const QString executable = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
  QCoreApplication::setApplicationName(names.displayName.empty() ? executable : ToQString(names.displayName));
  QGuiApplication::setDesktopFileName(ToQString(names.desktopFileName));
}

}

std::string QtPlatformChoice(const std::function<const char*(const char*)>& environment)
{
  const char* chosen = environment("QT_QPA_PLATFORM");
  if ((chosen != nullptr && *chosen != '\0') || !X11First(environment))
    return {};
  return "xcb;wayland";
}

TApplicationScope::TApplicationScope(const TApplicationNames& names)
{
  static std::string name;
  static char platformOption[] = "-platform";
  static std::string platform;
  static char* argv[4];
  static int argc;
  platform = QtPlatformChoice([](const char* variable) { return std::getenv(variable); });
  argc = platform.empty() ? 1 : 3;
  name = names.displayName;
  argv[0] = name.data();
  argv[1] = platform.empty() ? nullptr : platformOption;
  argv[2] = platform.empty() ? nullptr : platform.data();
  argv[3] = nullptr;
  PlatformApplication() = std::make_unique<QApplication>(argc, argv);
  LoadFontConfiguration();
  ApplyNames(names);
  QApplication::setQuitOnLastWindowClosed(false);
  UseApplicationStyle();
  LoadApplicationIcon();
  screen_ = std::make_unique<TScreen>(nullptr);
  application_ = std::make_unique<TApplication>(nullptr);
  Screen = screen_.get();
  Application = application_.get();
}

TApplicationScope::~TApplicationScope()
{
  application_.reset();
  Application = nullptr;
  screen_.reset();
  Screen = nullptr;
  PlatformApplication().reset();
}
