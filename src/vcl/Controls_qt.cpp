// The native side of controls: Qt widgets that show the layer's model.

#include "vcl/Controls.h"
#include "vcl/Forms.h"
#include "vcl/qt/Accessible.h"
#include "vcl/qt/Native.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

QColor ToQColor(TColor color)
{
  const TColor rgb = ColorToRGB(color);
  return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

QString ToQString(const std::string& text)
{
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string FromQString(const QString& text)
{
  return text.toUtf8().toStdString();
}

namespace {

std::string Describe(const std::exception_ptr& exception)
{
  try {
    std::rethrow_exception(exception);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "Unknown exception";
  }
}

}

void HandleGuardedException(TObject* sender)
{
  const std::exception_ptr original = std::current_exception();
  try {
    if (Application == nullptr)
      throw Exception("No application to report it");
    Application->HandleException(sender);
  } catch (...) {
    // Nothing is left to show it; the loop goes on all the same.
    qWarning("An exception could not be reported (%s): %s", Describe(original).c_str(),
        Describe(std::current_exception()).c_str());
  }
}

QEvent::Type TMessageEvent::Type()
{
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

namespace {

// The buttons and keys down, as a mouse message carries them.
WPARAM KeysOf(const QMouseEvent* event)
{
  const std::pair<bool, WPARAM> keys[] = {
      {(event->modifiers() & Qt::ShiftModifier) != 0, MK_SHIFT},
      {(event->modifiers() & Qt::ControlModifier) != 0, MK_CONTROL},
      {(event->buttons() & Qt::LeftButton) != 0, MK_LBUTTON},
      {(event->buttons() & Qt::RightButton) != 0, MK_RBUTTON},
      {(event->buttons() & Qt::MiddleButton) != 0, MK_MBUTTON},
  };
  WPARAM result = 0;
  for (const auto& [down, flag] : keys)
    if (down)
      result |= flag;
  return result;
}

// The message of a mouse event on a client area, 0 for none.
UINT MouseMessageOf(const QMouseEvent* event)
{
  const bool press = event->type() == QEvent::MouseButtonPress;
  switch (event->type()) {
  case QEvent::MouseMove: return WM_MOUSEMOVE;
  case QEvent::MouseButtonDblClick: return event->button() == Qt::LeftButton ? WM_LBUTTONDBLCLK : 0;
  case QEvent::MouseButtonPress:
  case QEvent::MouseButtonRelease:
    switch (event->button()) {
    case Qt::LeftButton: return press ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    case Qt::RightButton: return press ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    case Qt::MiddleButton: return press ? WM_MBUTTONDOWN : WM_MBUTTONUP;
    default: return 0;
    }
  default: return 0;
  }
}

}

// Forwards what Qt reports about the native window to the control.
class TNativeWindow::Events : public QObject {
public:
  explicit Events(TNativeWindow* native) : native_(native) {}

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  bool TopLevel(QObject* watched) const { return watched == native_->Window() && native_->Window()->isWindow(); }
  void ReportGeometry();
  void Mouse(QMouseEvent* event);
  TNativeWindow* native_;
};

bool TNativeWindow::Events::eventFilter(QObject* watched, QEvent* event)
{
  TWinControl* control = native_->Control();
  if (control == nullptr)
    return false;
  if (event->type() == TMessageEvent::Type()) {
    native_->Deliver(static_cast<TMessageEvent*>(event)->message);
    return true;
  }
  if (TopLevel(watched)) {
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize: ReportGeometry(); break;
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate: {
      const WPARAM state = event->type() == QEvent::WindowActivate ? WA_ACTIVE : WA_INACTIVE;
      Guarded(control, [control, state] { control->Perform(WM_ACTIVATE, state, 0); });
      // The focus follows the activation, as the window system gives it.
      auto* form = dynamic_cast<TCustomForm*>(control);
      if (form != nullptr && state == WA_ACTIVE)
        Guarded(form, [form] { form->FocusInitialControl(); });
      break;
    }
    case QEvent::Close:
      event->ignore();
      if (auto* form = dynamic_cast<TCustomForm*>(control))
        Guarded(form, [form] { form->Close(); });
      return true;
    default: break;
    }
  }
  if (watched == native_->Client() && dynamic_cast<QMouseEvent*>(event) != nullptr)
    Mouse(static_cast<QMouseEvent*>(event));
  return false;
}

void TNativeWindow::Events::ReportGeometry()
{
  if (native_->syncingGeometry)
    return;
  QWidget* window = native_->Window();
  QWidget* client = native_->Client();
  TWinControl* control = native_->Control();
  Guarded(control, [&] { control->NativeMovedOrResized(window->x(), window->y(), client->width(), client->height()); });
}

// Presses, releases, double clicks and moves on the client reach the
// topmost graphic child there, else the control itself, as mouse messages.
void TNativeWindow::Events::Mouse(QMouseEvent* event)
{
  const UINT msg = MouseMessageOf(event);
  if (msg == 0)
    return;
  TWinControl* control = native_->Control();
  // The focus cue is the keyboard's: the mouse takes it away.
  if (event->type() == QEvent::MouseButtonPress)
    Guarded(control, [control] { control->SetFocusedGraphic(nullptr); });
  const QPoint at = event->position().toPoint();
  TControl* target = control->ControlAtPos(Point(at.x(), at.y()));
  if (target == nullptr || InheritsFrom<TWinControl>(target))
    target = control;
  const int x = at.x() - (target == control ? 0 : target->Left());
  const int y = at.y() - (target == control ? 0 : target->Top());
  Guarded(target, [&] { target->Perform(msg, KeysOf(event), MakeLParam(x, y)); });
}

namespace {

constexpr const char* ControlProperty = "vclControl";

}

TNativeWindow::TNativeWindow(TWinControl* control, std::unique_ptr<QWidget> window, QWidget* client)
    : control_(control),
      window_(window.release()),
      client_(client != nullptr ? client : window_.data()),
      events_(std::make_unique<Events>(this))
{
  window_->installEventFilter(events_.get());
  if (client_ != window_)
    client_->installEventFilter(events_.get());
  client_->setMouseTracking(true);
  window_->setProperty(ControlProperty, QVariant::fromValue(static_cast<void*>(this)));
  client_->setProperty(ControlProperty, QVariant::fromValue(static_cast<void*>(this)));
  MakeAccessible(window_, client_);
}

TWinControl* TNativeWindow::ControlOf(const QWidget* widget)
{
  for (; widget != nullptr; widget = widget->parentWidget()) {
    const QVariant native = widget->property(ControlProperty);
    if (native.isValid())
      return static_cast<TNativeWindow*>(native.value<void*>())->control_;
  }
  return nullptr;
}

TNativeWindow::~TNativeWindow()
{
  control_ = nullptr;
  if (window_) {
    window_->setProperty(ControlProperty, QVariant());
    client_->setProperty(ControlProperty, QVariant());
  }
  if (auto* surface = dynamic_cast<TSurfaceWidget*>(client_))
    surface->Detach();
  delete window_;
}

void TNativeWindowDeleter::operator()(TNativeWindow* native) const
{
  delete native;
}

void TNativeWindow::Deliver(TMessage& message)
{
  if (control_ != nullptr)
    Guarded(control_, [&] { control_->Perform(message); });
}

TSurfaceWidget::TSurfaceWidget(TWinControl* control, QWidget* parent) : QWidget(parent), control_(control)
{
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::ClickFocus);
  setMouseTracking(true);
}

namespace {

// The image a painter draws on, when it draws on one.
QImage* PaintedImage(QPainter& painter)
{
  QPaintDevice* device = painter.paintEngine()->paintDevice();
  return device != nullptr && device->devType() == QInternal::Image ? static_cast<QImage*>(device) : nullptr;
}

// The pixels a paint on the widget lands on, when they can be written
// directly: 32-bit, blue first, one pixel per unit, and the whole widget
// inside.
QImage* DirectPixels(QPainter& painter, const QWidget& widget)
{
  QImage* image = PaintedImage(painter);
  if (image == nullptr)
    return nullptr;
  const QTransform& transform = painter.deviceTransform();
  const bool layout = image->format() == QImage::Format_RGB32 || image->format() == QImage::Format_ARGB32_Premultiplied;
  if (!layout || image->devicePixelRatio() != 1.0 || transform.type() > QTransform::TxTranslate ||
      widget.devicePixelRatioF() != 1.0)
    return nullptr;
  const QRect area = transform.mapRect(widget.rect());
  return image->rect().contains(area) ? image : nullptr;
}

// A window's pixels are fresh memory after each resize, and writing them
// maps one page per fault; mapping the rows a paint covers in one call
// first costs a fraction of that. Kernels without the call refuse it.
void MapRowsAhead(QPainter& painter, const QRegion& region)
{
#ifdef MADV_POPULATE_WRITE
  const QImage* image = PaintedImage(painter);
  if (image == nullptr)
    return;
  const QRect rows = painter.deviceTransform().mapRect(region.boundingRect()).intersected(image->rect());
  if (rows.isEmpty())
    return;
  static const auto pageMask = ~(static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE)) - 1);
  const auto first = reinterpret_cast<std::uintptr_t>(image->constScanLine(rows.top())) & pageMask;
  const auto end = reinterpret_cast<std::uintptr_t>(image->constScanLine(rows.bottom())) + image->bytesPerLine();
  madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
#endif
}

// The layer's pixels carry their fourth byte as the library leaves it,
// mostly 0; Qt reads it as alpha wherever the window has an alpha channel
// (Wayland's buffers), so every pixel handed to Qt is made opaque.
void MakeOpaque(QImage& image, const QRect& rect)
{
  for (int y = rect.top(); y <= rect.bottom(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = rect.left(); x <= rect.right(); ++x)
      row[x] |= 0xFF000000u;
  }
}

QImage OpaqueCopy(const TBitmap& bitmap)
{
  QImage image(bitmap.Width(), bitmap.Height(), QImage::Format_RGB32);
  for (int y = 0; y < bitmap.Height(); ++y)
    std::memcpy(image.scanLine(y), bitmap.ScanLine(y), static_cast<std::size_t>(bitmap.Width()) * 4);
  MakeOpaque(image, image.rect());
  return image;
}

// The layer paints onto the window's pixels themselves, one rectangle of
// the region at a time, so that nothing outside the region is touched.
void PaintDirectly(TWinControl& control, QImage& image, QPoint offset, const QRegion& region)
{
  TBitmap surface;
  uchar* origin = image.bits() + offset.y() * image.bytesPerLine() + offset.x() * 4;
  for (const QRect& rect : region) {
    surface.View(origin, control.ClientWidth(), control.ClientHeight(), static_cast<int>(image.bytesPerLine()),
        Rect(rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1));
    control.PaintOn(surface);
    MakeOpaque(image, rect.translated(offset));
  }
}

// Paints into a bitmap, then shows it. On a high-density screen the bitmap
// is scaled smoothly and its text drawn over it at the screen's own
// resolution.
void PaintThroughBuffer(TWinControl& control, QPainter& painter, bool scaled)
{
  std::optional<TTextDeferral> deferral;
  if (scaled)
    deferral.emplace();
  TBitmap buffer(control.ClientWidth(), control.ClientHeight());
  control.PaintOn(buffer);
  if (buffer.Empty())
    return;
  painter.setRenderHint(QPainter::SmoothPixmapTransform, scaled);
  painter.drawImage(0, 0, OpaqueCopy(buffer));
  if (!deferral)
    return;
  painter.setRenderHint(QPainter::TextAntialiasing);
  for (const TDeferredText& text : deferral->texts) {
    painter.setClipRect(text.clip);
    painter.setFont(text.font);
    painter.setPen(text.color);
    painter.drawText(text.at, text.text);
  }
}

// The focus cue: a dotted frame two pixels wide just inside the control's
// bounds, its two-pixel dots alternately in the palette's highlight and
// highlighted-text colours, so that it shows on any background.
void DrawFocusCue(QPainter& painter, const TRect& bounds)
{
  const QColor colours[] = {ToQColor(clHighlight), ToQColor(clHighlightText)};
  const QRect area(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
  const auto dot = [&](int x, int y) {
    const int colour = ((x - bounds.Left) / 2 + (y - bounds.Top) / 2) % 2;
    painter.fillRect(QRect(x, y, 2, 2) & area, colours[colour]);
  };
  for (int x = bounds.Left; x < bounds.Right; x += 2) {
    dot(x, bounds.Top);
    dot(x, bounds.Bottom - 2);
  }
  for (int y = bounds.Top + 2; y < bounds.Bottom - 2; y += 2) {
    dot(bounds.Left, y);
    dot(bounds.Right - 2, y);
  }
}

}

void TSurfaceWidget::paintEvent(QPaintEvent* event)
{
  if (control_ == nullptr)
    return;
  TWinControl* control = control_;
  QPainter painter(this);
  QImage* direct = DirectPixels(painter, *this);
  const QRegion region = event->region().intersected(rect());
  MapRowsAhead(painter, region);
  Guarded(control, [&] {
    if (direct != nullptr)
      PaintDirectly(*control, *direct, painter.deviceTransform().map(QPoint(0, 0)), region);
    else
      PaintThroughBuffer(*control, painter, devicePixelRatioF() != 1.0);
  });
  const TGraphicControl* focused = control->FocusedGraphic();
  if (hasFocus() && focused != nullptr && focused->Visible()) {
    painter.setClipping(false);
    DrawFocusCue(painter, focused->BoundsRect());
  }
}

// Tab from outside starts at the first graphic tab stop, Shift+Tab at the
// last; otherwise (the window activated, a click) the focus stays on the
// graphic child that had it.
void TSurfaceWidget::focusInEvent(QFocusEvent* event)
{
  if (control_ == nullptr)
    return;
  TWinControl* control = control_;
  const Qt::FocusReason reason = event->reason();
  Guarded(control, [control, reason] {
    if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) {
      control->SetFocusedGraphic(nullptr);
      control->StepGraphicFocus(reason == Qt::TabFocusReason ? 1 : -1, false);
    }
  });
  UpdateFocusCue();
  AnnounceGraphicFocus();
}

void TSurfaceWidget::focusOutEvent(QFocusEvent*)
{
  UpdateFocusCue();
}

// Only the cue shows the focus. Qt's own handlers would repaint the whole
// surface, every pixel of a maximised window, whenever its window is
// activated or left.
void TSurfaceWidget::UpdateFocusCue()
{
  if (control_ == nullptr)
    return;
  if (const TGraphicControl* focused = control_->FocusedGraphic())
    control_->InvalidateRect(focused->BoundsRect());
}

void TSurfaceWidget::AnnounceGraphicFocus()
{
  if (announcing_)
    return;
  announcing_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        announcing_ = false;
        if (control_ != nullptr && hasFocus() && control_->FocusedGraphic() != nullptr)
          AnnounceFocus(this, control_->FocusedGraphic());
      },
      Qt::QueuedConnection);
}

void TSurfaceWidget::keyPressEvent(QKeyEvent* event)
{
  bool pressed = false;
  if (control_ != nullptr)
    Guarded(control_, [&] { pressed = PressGraphicKey(*event); });
  if (!pressed)
    QWidget::keyPressEvent(event);
}

// The arrow keys move the focus among the graphic tab stops, round at the
// ends; Enter and Space click the one that has it.
bool TSurfaceWidget::PressGraphicKey(const QKeyEvent& key)
{
  if ((key.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
    return false;
  switch (key.key()) {
  case Qt::Key_Left:
  case Qt::Key_Up: return control_->StepGraphicFocus(-1, true);
  case Qt::Key_Right:
  case Qt::Key_Down: return control_->StepGraphicFocus(1, true);
  case Qt::Key_Return:
  case Qt::Key_Enter:
  case Qt::Key_Space: {
    TGraphicControl* focused = control_->FocusedGraphic();
    if (focused == nullptr || !focused->Visible() || !focused->Enabled())
      return false;
    focused->Click();
    return true;
  }
  default: return false;
  }
}

// Tab walks the graphic tab stops before it leaves this widget; when the
// widget is the only stop of its window, Tab comes round to its first one.
bool TSurfaceWidget::focusNextPrevChild(bool next)
{
  if (control_ == nullptr || !hasFocus())
    return QWidget::focusNextPrevChild(next);
  TWinControl* control = control_;
  bool moved = false;
  Guarded(control, [&] { moved = control->StepGraphicFocus(next ? 1 : -1, false); });
  if (moved)
    return true;
  const bool result = QWidget::focusNextPrevChild(next);
  if (hasFocus())
    Guarded(control, [&] { control->StepGraphicFocus(next ? 1 : -1, true); });
  return result;
}

TNativeWindowPtr TWinControl::CreateNative()
{
  return MakeNativeWindow(this, std::make_unique<TSurfaceWidget>(this));
}

void TWinControl::HandleNeeded()
{
  if (native_)
    return;
  if (Parent() != nullptr && !Parent()->HandleAllocated()) {
    Parent()->HandleNeeded();
    if (native_)
      return;
  }
  native_ = CreateNative();
  if (Parent() != nullptr)
    native_->Window()->setParent(Parent()->native_->Client());
  InitializeNative();
  // A child that kept its native window from an earlier parent (moved here
  // before this window existed) joins this window.
  for (TControl* child : controls_)
    if (auto* windowed = dynamic_cast<TWinControl*>(child))
      windowed->AttachNative();
  SyncNativeOrder();
  if (Parent() == nullptr)
    SyncNativeTabOrder();
}

HWND TWinControl::Handle()
{
  HandleNeeded();
  return native_.get();
}

void TWinControl::InitializeNative()
{
  SyncNativeBounds();
  native_->Window()->setEnabled(Enabled());
  BiDiModeChanged();
  SyncNativeVisible();
}

// Left to right as the parent's is left to the platform, which makes the
// application right to left in a language that reads so.
void TWinControl::BiDiModeChanged()
{
  if (!native_)
    return;
  QWidget* window = native_->Window();
  if (UseRightToLeftReading())
    window->setLayoutDirection(Qt::RightToLeft);
  else if (ParentBiDiMode())
    window->unsetLayoutDirection();
  else
    window->setLayoutDirection(Qt::LeftToRight);
}

void TWinControl::AttachNative()
{
  if (native_) {
    native_->Window()->setParent(Parent()->native_->Client());
    SyncNativeBounds();
    SyncNativeVisible();
  } else {
    HandleNeeded();
  }
  Parent()->SyncNativeOrder();
}

void TWinControl::DetachNative()
{
  if (native_ && !ComponentState().Contains(csDestroying)) {
    native_->Window()->hide();
    native_->Window()->setParent(nullptr);
  }
}

void TWinControl::DestroyNative()
{
  native_.reset();
}

void TWinControl::SyncNativeBounds()
{
  if (!native_ || Parent() == nullptr)
    return;
  if (PaintInProgress()) {
    QMetaObject::invokeMethod(
        native_->Window(), [this] { Guarded(this, [this] { SyncNativeBounds(); }); }, Qt::QueuedConnection);
    return;
  }
  TFlagScope syncing(native_->syncingGeometry);
  native_->Window()->setGeometry(Left(), Top(), Width(), Height());
}

void TWinControl::SyncNativeVisible()
{
  if (native_ && Parent() != nullptr)
    native_->Window()->setVisible(Visible());
}

void TWinControl::SyncNativeOrder()
{
  if (!native_)
    return;
  for (TControl* child : controls_)
    if (auto* windowed = dynamic_cast<TWinControl*>(child); windowed != nullptr && windowed->native_)
      windowed->native_->Window()->raise();
}

namespace {

// Tab reaches only tab stops; whether the mouse focuses a control stays the
// native widget's choice.
Qt::FocusPolicy TabPolicy(Qt::FocusPolicy native, bool tabStop)
{
  const bool click = (native & Qt::ClickFocus) != 0;
  if (tabStop)
    return click ? Qt::StrongFocus : Qt::TabFocus;
  return click ? Qt::ClickFocus : Qt::NoFocus;
}

}

void TWinControl::SyncNativeTabOrder()
{
  TWinControl* root = this;
  while (root->Parent() != nullptr)
    root = root->Parent();
  if (!root->native_)
    return;
  std::vector<TWinControl*> order;
  root->GetTabOrderList(order);
  QWidget* previous = nullptr;
  for (TWinControl* control : order) {
    if (!control->native_)
      continue;
    QWidget* widget = control->native_->Window();
    widget->setFocusPolicy(TabPolicy(widget->focusPolicy(), control->TabStop()));
    if (previous != nullptr)
      QWidget::setTabOrder(previous, widget);
    previous = widget;
  }
}

void TWinControl::NativeMovedOrResized(int, int, int, int)
{}

void TWinControl::GraphicFocusChanged(TGraphicControl* previous)
{
  for (const TGraphicControl* control : {previous, focused_graphic_})
    if (control != nullptr)
      InvalidateRect(control->BoundsRect());
  if (auto* surface = native_ ? dynamic_cast<TSurfaceWidget*>(native_->Client()) : nullptr)
    surface->AnnounceGraphicFocus();
}

void TWinControl::Invalidate()
{
  if (native_)
    native_->Client()->update();
}

void TWinControl::InvalidateRect(const TRect& rect)
{
  if (native_)
    native_->Client()->update(rect.Left, rect.Top, rect.Width(), rect.Height());
}

// A paint in progress has already taken the pending area, so an update
// requested from inside it has nothing left to paint.
void TWinControl::Update()
{
  if (native_ && native_->Client()->isVisible() && !PaintInProgress())
    native_->Client()->repaint();
}

void TWinControl::ColorChanged()
{
  Invalidate();
}

void TWinControl::EnabledChanged()
{
  if (native_)
    native_->Window()->setEnabled(Enabled());
  Invalidate();
}

void TWinControl::SetFocus()
{
  TCustomForm* form = GetParentForm(this);
  if (form != nullptr && form != this) {
    form->FocusControl(this);
    return;
  }
  HandleNeeded();
  native_->Window()->activateWindow();
}

bool TWinControl::Focused() const
{
  return native_ && native_->Client()->hasFocus();
}
