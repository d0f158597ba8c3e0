/*
 * Keeps a control's state (bounds, text, colour, font, hint, cursor) and turns messages into
 * events. Setters mostly compare, store and then call a virtual hook such as TextChanged, where
 * descendants repaint or update more. Geometry goes through SetBounds, which settles the size
 * before storing it and telling the parent. Messages enter at Perform and pass through WindowProc,
 * WndProc and Dispatch to the mouse and menu methods. Colour, font, ShowHint and BiDiMode spread
 * down the tree: NotifyControls tells the children, and those whose flag is set take the value
 * through Follow. Part of this work waits while a control loads, and Loaded then makes up for it.
 */
#include "vcl/Controls.h"

#include "vcl/Forms.h"
#include "vcl/JpegDecoder.h"
#include "vcl/Menus.h"
#include "vcl/TypInfo.h"

#include <algorithm>
#include <cstdint>
#include <limits>

// With MaxControlExtent at 5120 the left side is 104,857,600; raising the extent past what the
// decoder allows stops the build here.
static_assert(4LL * MaxControlExtent * MaxControlExtent <= static_cast<long long>(MaxJpegPixelBytes),
    "a control's pixels fit the largest picture");

namespace {

TShiftState KeysToShiftState(WPARAM keys)
{
  TShiftState shift;
  // The MK_ flags have none for the Alt key, so ssAlt is never set from a mouse message.
  const std::pair<WPARAM, TShiftStateItem> flags[] = {
      {MK_SHIFT, ssShift}, {MK_CONTROL, ssCtrl}, {MK_LBUTTON, ssLeft}, {MK_RBUTTON, ssRight}, {MK_MBUTTON, ssMiddle}};
  for (const auto& [flag, item] : flags)
    if ((keys & flag) != 0)
      shift.Include(item);
  return shift;
}

// A maximum of 0 means none; the minimum wins over the maximum.
int LimitExtent(int extent, int minimum, int maximum)
{
  // The order decides a conflict: an extent of 100 with a minimum of 80 and a maximum of 60 is
  // first cut to 60, then raised to 80.
  if (maximum > 0)
    extent = std::min(extent, maximum);
  return std::max(extent, minimum);
}

}

void TSizeConstraints::SetMinWidth(int value)
{
  min_width_ = value;
  Changed();
}
void TSizeConstraints::SetMinHeight(int value)
{
  min_height_ = value;
  Changed();
}
void TSizeConstraints::SetMaxWidth(int value)
{
  max_width_ = value;
  Changed();
}
void TSizeConstraints::SetMaxHeight(int value)
{
  max_height_ = value;
  Changed();
}

void TSizeConstraints::Changed()
{
  if (OnChange)
    OnChange(this);
}

TControl::TControl(TComponent* owner)
    : TComponent(owner),
      font_(std::make_unique<TFont>()),
      constraints_(std::make_unique<TSizeConstraints>())
{
  // WindowProc starts out at WndProc. Code that replaces it sees the messages sent through Perform
  // first and must call the old value to keep the normal handling.
  WindowProc = TWndMethod(this, &TControl::WndProc);
  font_->OnChange = TNotifyEvent(this, &TControl::FontNotify);
  constraints_->OnChange = TNotifyEvent(this, &TControl::ConstraintsNotify);
}

TControl::~TControl()
{
  // Set before anything else, so that the application and the parent can tell during their calls
  // that the control is going away.
  IncludeState(csDestroying);
  if (Application != nullptr)
    Application->ControlDestroyed(this);
  if (parent_ != nullptr)
    parent_->RemoveControl(this);
}

void TControl::SetParent(TWinControl* parent)
{
  if (parent == parent_)
    return;
  if (parent == this)
    throw EInvalidOperation("A control cannot have itself as its parent");
  // parent_ is not assigned here: RemoveControl and InsertControl keep it in step with the
  // parent's child list. The old parent lets go first, so the control is never in two lists.
  if (parent_ != nullptr)
    parent_->RemoveControl(this);
  if (parent != nullptr)
    parent->InsertControl(this);
}

void TControl::SetParentComponent(TComponent* parent)
{
  // A parent that is not a windowed control can't hold controls; it is ignored and the present
  // parent stays.
  if (auto* windowed = dynamic_cast<TWinControl*>(parent))
    SetParent(windowed);
}

void TControl::SetBounds(int left, int top, int width, int height)
{
  // Only a change of size is negotiated; a plain move skips AutoSize, OnCanResize and the limits.
  if (width != width_ || height != height_) {
    if (auto_size_ && !Loading())
      CanAutoSize(width, height);
    // A refusal drops the new size but not the new position, so the control may still move.
    if (!CanResize(width, height)) {
      width = width_;
      height = height_;
    }
    // With the default limits of 0 and no handler, a width of -5 becomes 0 here.
    Constrain(width, height);
  }
  // Whatever a caller passes stays inside the window system's coordinates.
  for (int* bound : {&left, &top, &width, &height})
    *bound = std::clamp(*bound, -MaxControlPosition, MaxControlPosition);
  // Compared after the adjustments, so a request that they turn back into the present bounds
  // causes no layout, repaint or event.
  if (left == left_ && top == top_ && width == width_ && height == height_)
    return;
  // Must be worked out before the fields below are overwritten.
  const bool resized = width != width_ || height != height_;
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  // The hook runs before OnResize, so the handler finds the anchors and the parent's layout
  // already updated.
  BoundsChanged();
  if (resized && OnResize && !Loading())
    OnResize(this);
}

TRect TControl::ClientRect() const
{
  return Rect(0, 0, width_, height_);
}

void TControl::SetClientWidth(int value)
{
  // Adds the frame's share back: a control 200 wide with a client width of 190, asked for 300,
  // becomes 200 - 190 + 300 = 310 wide.
  SetWidth(width_ - ClientWidth() + value);
}
void TControl::SetClientHeight(int value)
{
  SetHeight(height_ - ClientHeight() + value);
}

TPoint TControl::ClientOrigin() const
{
  // Without a parent, the control's own position counts as its screen position. Otherwise the
  // offsets add up along the chain: at (10, 5) in a parent whose origin is (100, 200), the result
  // is (110, 205).
  if (parent_ == nullptr)
    return Point(left_, top_);
  const TPoint origin = parent_->ClientOrigin();
  return Point(origin.X + left_, origin.Y + top_);
}

TPoint TControl::ClientToScreen(TPoint point) const
{
  const TPoint origin = ClientOrigin();
  return Point(point.X + origin.X, point.Y + origin.Y);
}

TPoint TControl::ScreenToClient(TPoint point) const
{
  const TPoint origin = ClientOrigin();
  return Point(point.X - origin.X, point.Y - origin.Y);
}

void TControl::SetVisible(bool value)
{
  if (value == visible_)
    return;
  visible_ = value;
  VisibleChanged();
}

bool TControl::Showing() const
{
  return visible_ && parent_ != nullptr && parent_->Showing();
}

void TControl::SetEnabled(bool value)
{
  if (value != enabled_) {
    enabled_ = value;
    EnabledChanged();
  }
}

void TControl::EnabledChanged()
{
  Invalidate();
}

void TControl::SetAutoSize(bool value)
{
  if (value == auto_size_)
    return;
  auto_size_ = value;
  // When AutoSize is switched off this returns at once and the control keeps its size.
  AdjustSize();
}

void TControl::AdjustSize()
{
  // A windowed control follows its content once it has a window.
  const auto* windowed = dynamic_cast<const TWinControl*>(this);
  if (!auto_size_ || Loading() || (windowed != nullptr && !windowed->HandleAllocated()))
    return;
  int width = width_;
  int height = height_;
  // Works on copies, so a refusal leaves the control as it was. SetBounds asks CanAutoSize again
  // if the size differs, so an override should give the same answer both times.
  if (CanAutoSize(width, height))
    SetBounds(left_, top_, width, height);
}

bool TControl::CanAutoSize(int&, int&)
{
  // Accepts the size as it is; a descendant that fits its content writes its own size into the
  // arguments.
  return true;
}
bool TControl::CanResize(int& newWidth, int& newHeight)
{
  bool resize = true;
  if (OnCanResize)
    OnCanResize(this, newWidth, newHeight, resize);
  return resize;
}

// The handler may change the limits for this one resize.
void TControl::Constrain(int& width, int& height)
{
  int minWidth = constraints_->MinWidth();
  int minHeight = constraints_->MinHeight();
  int maxWidth = constraints_->MaxWidth();
  int maxHeight = constraints_->MaxHeight();
  if (OnConstrainedResize)
    OnConstrainedResize(this, minWidth, minHeight, maxWidth, maxHeight);
  width = LimitExtent(width, minWidth, maxWidth);
  height = LimitExtent(height, minHeight, maxHeight);
}

void TControl::SetText(const std::string& value)
{
  if (value == text_)
    return;
  text_ = value;
  TextChanged();
}

void TControl::SetColor(TColor value)
{
  if (value == color_)
    return;
  color_ = value;
  parent_color_ = false;
  ColorChanged();
  NotifyControls(&TControl::ParentColorChanged);
}

void TControl::SetFollowing(bool& flag, bool value, void (TControl::*follow)())
{
  if (value == flag)
    return;
  flag = value;
  // While loading only the flag is stored, and Loaded calls FollowParent later. Switching a flag
  // off leaves the value alone, because Follow returns at once.
  if (!Loading())
    (this->*follow)();
}

// Setting the parent's value as the control's own clears the flag, which
// stays set.
template <typename Take>
void TControl::Follow(bool& flag, Take take)
{
  if (!flag || parent_ == nullptr)
    return;
  // The setter called here notifies this control's own children in turn, so a change travels down
  // the tree. A control whose flag is off, or which already has the value, ends its branch.
  take();
  flag = true;
}

void TControl::SetParentColor(bool value)
{
  SetFollowing(parent_color_, value, &TControl::ParentColorChanged);
}

void TControl::ParentColorChanged()
{
  Follow(parent_color_, [this] { SetColor(parent_->Color()); });
}

void TControl::SetParentFont(bool value)
{
  SetFollowing(parent_font_, value, &TControl::ParentFontChanged);
}

void TControl::ParentFontChanged()
{
  Follow(parent_font_, [this] { font_->Assign(parent_->Font()); });
}

void TControl::SetShowHint(bool value)
{
  if (value == show_hint_)
    return;
  show_hint_ = value;
  parent_show_hint_ = false;
  NotifyControls(&TControl::ParentShowHintChanged);
}

void TControl::SetParentShowHint(bool value)
{
  SetFollowing(parent_show_hint_, value, &TControl::ParentShowHintChanged);
}

void TControl::ParentShowHintChanged()
{
  Follow(parent_show_hint_, [this] { SetShowHint(parent_->ShowHint()); });
}

void TControl::SetBiDiMode(TBiDiMode value)
{
  if (value == bidi_mode_)
    return;
  bidi_mode_ = value;
  parent_bidi_mode_ = false;
  BiDiModeChanged();
  NotifyControls(&TControl::ParentBiDiModeChanged);
}

void TControl::SetParentBiDiMode(bool value)
{
  SetFollowing(parent_bidi_mode_, value, &TControl::ParentBiDiModeChanged);
  BiDiModeChanged();
}

void TControl::ParentBiDiModeChanged()
{
  Follow(parent_bidi_mode_, [this] { SetBiDiMode(parent_->BiDiMode()); });
}

void TControl::FollowParent()
{
  ParentColorChanged();
  ParentFontChanged();
  ParentShowHintChanged();
  ParentBiDiModeChanged();
}

void TControl::NotifyControls(void (TControl::*changed)())
{
  if (auto* windowed = dynamic_cast<TWinControl*>(this))
    for (TControl* child : windowed->controls_)
      (child->*changed)();
}

void TControl::SetCursor(TCursor value)
{
  if (value == cursor_)
    return;
  cursor_ = value;
  if (Application != nullptr && !Loading())
    Application->UpdateCursor();
}

void TControl::SetPopupMenu(TPopupMenu* value)
{
  ReplaceReference(popup_menu_, value);
}

void TControl::Notification(TComponent* component, TOperation operation)
{
  TComponent::Notification(component, operation);
  // The control only refers to the menu. Clearing the pointer when the menu is removed keeps
  // WMContextMenu from using a destroyed one.
  if (operation == opRemove && component == popup_menu_)
    popup_menu_ = nullptr;
}

std::string TControl::AccessibleName() const
{
  return control_style_.Contains(csSetCaption) ? text_ : std::string();
}

void TControl::SetNameInternal(const std::string& name)
{
  // Tested before the name changes, since the caption follows only while it still equals the old
  // name. Renaming Button1 to OkButton also changes a caption of "Button1" but leaves "Save"
  // alone. A new control with neither name nor caption gets its first name as caption.
  const bool captionFollowsName = control_style_.Contains(csSetCaption) && !Loading() && Name() == text_ &&
      (Owner() == nullptr || !InheritsFrom<TControl>(Owner()) || !Owner()->Loading());
  TComponent::SetNameInternal(name);
  if (captionFollowsName)
    SetText(name);
}

void TControl::Loaded()
{
  // Comes first because AdjustSize does nothing while Loading() holds. The parent's font is taken
  // before sizing, as the content's size may depend on it, and alignment comes last, with the size
  // settled.
  TComponent::Loaded();
  FollowParent();
  UpdateAnchorRules();
  AdjustSize();
  RequestAlign();
}

void TControl::BringToFront()
{
  if (parent_ == nullptr)
    return;
  auto& siblings = parent_->controls_;
  std::erase(siblings, this);
  // The child list is the z-order, with the topmost control last.
  siblings.push_back(this);
  parent_->SyncNativeOrder();
  Invalidate();
}

void TControl::SendToBack()
{
  if (parent_ == nullptr)
    return;
  auto& siblings = parent_->controls_;
  std::erase(siblings, this);
  siblings.insert(siblings.begin(), this);
  parent_->SyncNativeOrder();
  // Siblings that were underneath now cover this control, so the whole parent is repainted and not
  // just this control.
  parent_->Invalidate();
}

// A plain control has no surface of its own; descendants that do override both methods.
void TControl::Invalidate()
{}
void TControl::Update()
{}

void TControl::Repaint()
{
  Invalidate();
  Update();
}

LRESULT TControl::Perform(UINT msg, WPARAM wParam, LPARAM lParam)
{
  // Result starts at 0, which is also the answer when no WindowProc is set.
  TMessage message{msg, wParam, lParam, 0};
  Perform(message);
  return message.Result;
}

void TControl::Perform(TMessage& message)
{
  if (WindowProc)
    WindowProc(message);
}

void TControl::WndProc(TMessage& message)
{
  Dispatch(message);
}

void TControl::Dispatch(TMessage& message)
{
  switch (message.Msg) {
  case CM_MOUSEENTER: CMMouseEnter(message); break;
  case CM_MOUSELEAVE: CMMouseLeave(message); break;
  // The left button's press and release go to TrackClick, which remembers the press between the
  // two messages.
  case WM_LBUTTONDOWN:
  case WM_LBUTTONUP: TrackClick(message); break;
  case WM_LBUTTONDBLCLK:
  case WM_RBUTTONDOWN:
  case WM_RBUTTONUP:
  case WM_MBUTTONDOWN:
  case WM_MBUTTONUP:
  case WM_MOUSEMOVE: MouseMessage(message); break;
  case WM_CONTEXTMENU: WMContextMenu(message); break;
  default: DefaultHandler(message);
  }
}

void TControl::DefaultHandler(TMessage& message)
{
  message.Result = 0;
}

void TControl::CMMouseEnter(TMessage& message)
{
  // LParam names the control where the pointer entered. The first control finds 0 and puts itself
  // in; those above pass it on, so for a label on a panel on a form, the form still learns of the
  // label.
  if (parent_ != nullptr)
    parent_->Perform(CM_MOUSEENTER, 0, message.LParam != 0 ? message.LParam : reinterpret_cast<LPARAM>(this));
}

void TControl::CMMouseLeave(TMessage& message)
{
  if (parent_ != nullptr)
    parent_->Perform(CM_MOUSELEAVE, 0, message.LParam != 0 ? message.LParam : reinterpret_cast<LPARAM>(this));
}

// A press and release of the left button inside the control is a click.
void TControl::TrackClick(TMessage& message)
{
  const TPoint at = PointOfLParam(message.LParam);
  if (message.Msg == WM_LBUTTONDOWN) {
    pressed_ = true;
    MouseDown(mbLeft, {ssLeft}, at.X, at.Y);
    return;
  }
  // Read and cleared before MouseUp, so the press is already over if the handler sends further
  // messages.
  const bool wasPressed = pressed_;
  pressed_ = false;
  MouseUp(mbLeft, {}, at.X, at.Y);
  // A release outside gives MouseUp but no click. The far edges are outside: at a width of 75, an
  // x of 74 clicks and 75 does not.
  if (wasPressed && control_style_.Contains(csClickEvents) && at.X >= 0 && at.Y >= 0 && at.X < width_ && at.Y < height_)
    Click();
}

// The other buttons, a double click and moves reach the mouse events; a
// control that takes no double clicks sees the second press as a press.
void TControl::MouseMessage(TMessage& message)
{
  const TPoint at = PointOfLParam(message.LParam);
  const TShiftState shift = KeysToShiftState(message.WParam);
  switch (message.Msg) {
  case WM_LBUTTONDBLCLK:
    if (!control_style_.Contains(csDoubleClicks)) {
      // Turned into a plain press, the message sets pressed_, so the release after it counts as a
      // second click.
      message.Msg = WM_LBUTTONDOWN;
      TrackClick(message);
      return;
    }
    // pressed_ stays unset on this path, so the release that follows gives no Click: a full double
    // click fires OnClick once and OnDblClick once.
    if (control_style_.Contains(csClickEvents))
      DblClick();
    MouseDown(mbLeft, shift + TShiftState{ssDouble}, at.X, at.Y);
    break;
  case WM_RBUTTONDOWN: MouseDown(mbRight, shift, at.X, at.Y); break;
  case WM_RBUTTONUP: MouseUp(mbRight, shift, at.X, at.Y); break;
  case WM_MBUTTONDOWN: MouseDown(mbMiddle, shift, at.X, at.Y); break;
  case WM_MBUTTONUP: MouseUp(mbMiddle, shift, at.X, at.Y); break;
  default: MouseMove(shift, at.X, at.Y);
  }
}

void TControl::Click()
{
  if (OnClick)
    OnClick(this);
}

void TControl::DblClick()
{
  if (OnDblClick)
    OnDblClick(this);
}

void TControl::WMContextMenu(TMessage& message)
{
  // A nonzero Result means that the message was already handled. Leaving it at 0 tells the caller
  // that no menu opened here.
  if (message.Result != 0 || Designing() || popup_menu_ == nullptr || !popup_menu_->AutoPopup())
    return;
  TPoint at = PointOfLParam(message.LParam);
  // The keyboard gives no point, so the menu opens at the control's top-left corner, converted
  // because Popup is given screen coordinates.
  if (at == Point(-1, -1))
    at = ClientToScreen(Point(0, 0));
  // Set before the menu opens, so that its handlers can find the control it was opened for.
  popup_menu_->SetPopupComponent(this);
  popup_menu_->Popup(at.X, at.Y);
  message.Result = 1;
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
  if (OnMouseDown)
    OnMouseDown(this, button, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
  if (OnMouseUp)
    OnMouseUp(this, button, shift, x, y);
}

void TControl::MouseMove(TShiftState shift, int x, int y)
{
  if (OnMouseMove)
    OnMouseMove(this, shift, x, y);
}

void TControl::VisibleChanged()
{
  if (parent_ != nullptr) {
    // An aligned control takes up room only while shown, so its siblings need a new layout; any
    // other control just needs the repaint.
    if (align_ != alNone)
      parent_->Realign();
    // The parent is asked directly: when hiding, Visible() is already false and a graphic
    // control's own Invalidate would do nothing.
    parent_->Invalidate();
  }
}

void TControl::BoundsChanged()
{
  // Any move outside anchoring becomes the new starting point for the anchors; while anchor_move_
  // holds, the recorded one is kept.
  if (!anchor_move_)
    UpdateAnchorRules();
  if (parent_ != nullptr) {
    // A parent that is already aligning must not be made to start another layout from inside the
    // first.
    if (align_ != alNone && !parent_->aligning_)
      parent_->Realign();
    // A windowed child's own window uncovers and covers what it moves over.
    if (!InheritsFrom<TWinControl>(this))
      parent_->Invalidate();
  }
}

void TControl::TextChanged()
{
  Invalidate();
}
void TControl::FontChanged()
{
  Invalidate();
}
void TControl::ColorChanged()
{
  Invalidate();
}

void TControl::FontNotify(TObject*)
{
  // A change made directly on the font object counts as the control's own font. When the change
  // came from ParentFontChanged, Follow sets the flag again afterwards.
  parent_font_ = false;
  FontChanged();
  NotifyControls(&TControl::ParentFontChanged);
}

void TControl::ConstraintsNotify(TObject*)
{
  if (!Loading())
    SetBounds(left_, top_, width_, height_);
}

TGraphicControl::TGraphicControl(TComponent* owner) : TControl(owner)
{}

TGraphicControl::~TGraphicControl() = default;

TCanvas* TGraphicControl::Canvas()
{
  if (!canvas_)
    canvas_ = std::make_unique<TCanvas>();
  TBitmap* buffer = Parent() != nullptr ? Parent()->BackBuffer() : nullptr;
  // Set on each call because the parent's surface and this control's place can change between
  // paints; callers should ask again rather than keep the pointer. The offset puts (0, 0) at the
  // control's corner. Without a parent there is no target.
  canvas_->SetTarget(buffer, Point(Left(), Top()), BoundsRect());
  return canvas_.get();
}

const TClassInfo& TGraphicControl::StaticClassInfo()
{
  static const TClassInfo info("TGraphicControl", &TControl::StaticClassInfo(), nullptr, {});
  return info;
}

void TGraphicControl::Invalidate()
{
  if (Parent() != nullptr && Visible())
    Parent()->InvalidateRect(BoundsRect());
}

TControl* GetHintControl(TControl* control)
{
  while (control != nullptr && !control->ShowHint())
    control = control->Parent();
  // The search stops at the first control with ShowHint; if that one is being designed, the answer
  // is nil and no parent further up is tried.
  return control != nullptr && !control->Designing() ? control : nullptr;
}

std::string GetShortHint(const std::string& hint)
{
  // Without a "|", find returns npos and substr keeps the whole text. "Save|Saves the file" gives
  // "Save", and a hint that starts with "|" gives an empty string.
  return hint.substr(0, hint.find('|'));
}

TCursor ShownCursor(const TControl* control)
{
  // crDefault means no choice of its own, so a control with any other cursor, crNone included,
  // hides what its parents chose.
  for (; control != nullptr; control = control->Parent())
    if (control->Cursor() != crDefault)
      return control->Cursor();
  return crDefault;
}
