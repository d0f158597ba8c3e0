// Windowed controls: their children, tab order and painting.

#include "vcl/Controls.h"

#include "vcl/Forms.h"
#include "vcl/Graphics.h"
#include "vcl/TypInfo.h"

#include <algorithm>
#include <memory>
#include <vector>

// Keeps two lists of a control's children: controls_, from bottom to top, and tab_list_, the
// windowed ones in tab order. InsertControl and RemoveControl keep the two in step and hand
// changes to the native side through AttachNative, DetachNative and the Sync methods. A tab order
// set before there is a parent, or during loading, waits in tab_order_; afterwards the position in
// the parent's list is the tab order. Painting runs through PaintOn, which draws this control and
// then its graphic children on one surface, while windowed children are left to their own native
// windows.
TWinControl::TWinControl(TComponent* owner) : TControl(owner)
{}

TWinControl::~TWinControl()
{
  // Set before the children go, so that RemoveControl does not realign the rest after each one.
  IncludeState(csDestroying);
  // The focus leaves before the native windows go, which moves it.
  if (TCustomForm* form = GetParentForm(this))
    form->DefocusControl(this);
  // The loop ends because a child leaves controls_ as it is destroyed.
  while (!controls_.empty())
    delete controls_.back();
  // Comes after the children, whose widgets sit inside this one's; Qt deletes child widgets along
  // with their parent.
  DestroyNative();
}

const TClassInfo& TWinControl::StaticClassInfo()
{
  using W = TWinControl;
  static const TClassInfo info("TWinControl", &TControl::StaticClassInfo(), nullptr,
      {
          {"Ctl3D", Prop::Boolean(&W::Ctl3D, &W::SetCtl3D).Default("True")},
          {"ParentCtl3D", Prop::Boolean(&W::ParentCtl3D, &W::SetParentCtl3D).Default("True")},
          {"TabOrder", Prop::Integer(&W::TabOrder, &W::SetTabOrder).Default("-1")},
          {"TabStop", Prop::Boolean(&W::TabStop, &W::SetTabStop).Default("False")},
          {"OnEnter", Prop::Event(&W::OnEnter)},
          {"OnExit", Prop::Event(&W::OnExit)},
      });
  return info;
}

void TWinControl::GetChildren(const TGetChildProc& proc, const TComponent* root) const
{
  // A child placed here but owned by some component other than root is passed over.
  for (TControl* control : controls_)
    if (control->Owner() == root)
      proc(control);
}

void TWinControl::InsertControl(TControl* control)
{
  // The end of the list is the top: ControlAtPos searches from there and SyncNativeOrder raises
  // the widgets in list order.
  controls_.push_back(control);
  control->parent_ = this;
  if (auto* windowed = dynamic_cast<TWinControl*>(control)) {
    tab_list_.push_back(windowed);
    // While loading, the stored order is kept for FixupTabList, since siblings may still be to
    // come. -1 means that none is waiting.
    if (windowed->tab_order_ >= 0 && !windowed->Loading()) {
      MoveInTabList(windowed, windowed->tab_order_);
      windowed->tab_order_ = -1;
    }
    // Without a native window here nothing is attached yet; HandleNeeded attaches the children
    // when it creates one.
    if (HandleAllocated()) {
      windowed->AttachNative();
      SyncNativeTabOrder();
    }
  }
  if (!control->Loading())
    control->FollowParent();
  control->UpdateAnchorRules();
  if (control->Align() != alNone)
    Realign();
  control->Invalidate();
}

void TWinControl::RemoveControl(TControl* control)
{
  control->Invalidate();
  if (TCustomForm* form = GetParentForm(this))
    form->DefocusControl(control);
  // The native window is hidden and unparented but kept, so a control moved to another parent
  // brings it along to AttachNative.
  if (auto* windowed = dynamic_cast<TWinControl*>(control); windowed != nullptr)
    windowed->DetachNative();
  // A control being destroyed is no longer a windowed one by its type.
  std::erase_if(tab_list_, [control](const TWinControl* child) { return child == control; });
  // Cleared directly, because SetFocusedGraphic would call GraphicFocusChanged with a control that
  // may be half destroyed.
  if (control == focused_graphic_)
    focused_graphic_ = nullptr;
  std::erase(controls_, control);
  control->parent_ = nullptr;
  if (control->Align() != alNone && !ComponentState().Contains(csDestroying))
    Realign();
}

bool TWinControl::ContainsControl(const TControl* control) const
{
  // A control contains itself; null gives false.
  for (const TControl* c = control; c != nullptr; c = c->Parent())
    if (c == this)
      return true;
  return false;
}

TControl* TWinControl::ControlAtPos(TPoint point) const
{
  // Right and bottom edges lie outside: Left 10 and Right 30 take X from 10 to 29. Disabled
  // controls are found too, so callers check Enabled themselves.
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
    TControl* control = *it;
    const TRect r = control->BoundsRect();
    if (control->Visible() && point.X >= r.Left && point.X < r.Right && point.Y >= r.Top && point.Y < r.Bottom)
      return control;
  }
  return nullptr;
}

bool TWinControl::CanFocus() const
{
  for (const TControl* control = this; control != nullptr; control = control->Parent())
    if (!control->Visible() || !control->Enabled())
      return false;
  return true;
}

bool TWinControl::Showing() const
{
  return Visible() && Parent() != nullptr && Parent()->Showing();
}

namespace {

// A count, not a flag, because one paint may run inside another. While it is above 0,
// SyncNativeBounds queues its work and Update does nothing.
int paintDepth = 0;

bool Overlaps(const TRect& a, const TRect& b)
{
  // Rectangles that merely touch do not overlap: with a.Right and b.Left both 10, the second test
  // fails.
  return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

}

bool PaintInProgress()
{
  return paintDepth > 0;
}

void TWinControl::PaintWindow()
{
  if (!back_buffer_)
    back_buffer_ = std::make_unique<TBitmap>();
  back_buffer_->SetSize(ClientWidth(), ClientHeight());
  PaintOn(*back_buffer_);
}

void TWinControl::PaintOn(TBitmap& surface)
{
  // The destructor restores the depth and surface_ even when a paint throws; otherwise
  // PaintInProgress would stay true and block later updates.
  struct Painting {
    Painting(TWinControl& control, TBitmap& surface) : control_(control)
    {
      control_.surface_ = &surface;
      ++paintDepth;
    }
    ~Painting()
    {
      --paintDepth;
      control_.surface_ = control_.back_buffer_.get();
    }
    TWinControl& control_;
  } painting(*this, surface);
  // May be just part of the control: a direct paint calls PaintOn once for each rectangle of the
  // region, so painting must give the same result when repeated.
  const TRect writable = surface.Writable();
  if (!ControlStyle().Contains(csOpaque)) {
    TCanvas background(&surface);
    background.Brush()->Color = Color();
    background.FillRect(writable);
  }
  PaintSelf();
  // Iterates over a copy, so a Paint that adds or removes children does not upset the loop.
  const std::vector<TControl*> children = controls_;
  for (TControl* child : children)
    if (auto* graphic = dynamic_cast<TGraphicControl*>(child);
        graphic != nullptr && graphic->Visible() && Overlaps(graphic->BoundsRect(), writable))
      graphic->Paint();
  painted_ = true;
}

void TWinControl::Loaded()
{
  TControl::Loaded();
  FixupTabList();
  Realign();
}

int TWinControl::TabOrder() const
{
  if (Parent() == nullptr)
    return tab_order_;
  // With a parent this is the current position, even during loading when a stored order is still
  // waiting.
  const auto& list = Parent()->tab_list_;
  return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

void TWinControl::SetTabOrder(int value)
{
  if (Parent() == nullptr || Loading())
    tab_order_ = value;
  else
    Parent()->MoveInTabList(this, value);
}

void TWinControl::SetTabStop(bool value)
{
  tab_stop_ = value;
  SyncNativeTabOrder();
}

void TWinControl::MoveInTabList(TWinControl* child, int index)
{
  // Erasing first makes the limit the shortened list: in A, B, C, moving A to 5 clamps to 2 and
  // gives B, C, A. Negative values go to the front.
  std::erase(tab_list_, child);
  index = std::clamp(index, 0, static_cast<int>(tab_list_.size()));
  tab_list_.insert(tab_list_.begin() + index, child);
  SyncNativeTabOrder();
}

// Children read from a definition take their stored tab orders at once, so
// that the order in which they were read does not matter.
void TWinControl::FixupTabList()
{
  // Slots are collected first because MoveInTabList changes tab_list_. Orders out of range are
  // ignored, and of two equal ones the later child takes the slot.
  std::vector<TWinControl*> placed(tab_list_.size(), nullptr);
  for (TWinControl* child : tab_list_)
    if (child->tab_order_ >= 0 && child->tab_order_ < static_cast<int>(placed.size()))
      placed[static_cast<std::size_t>(child->tab_order_)] = child;
  // Going upwards keeps placed children in place when all slots are filled: A, B, C with orders 2,
  // 0, 1 become B, A, C, then B, C, A.
  for (std::size_t i = 0; i < placed.size(); ++i)
    if (placed[i] != nullptr) {
      MoveInTabList(placed[i], static_cast<int>(i));
      placed[i]->tab_order_ = -1;
    }
}

void TWinControl::GetTabOrderList(std::vector<TWinControl*>& list) const
{
  // Depth first, appended to the caller's list: A holding A1, followed by B, gives A, A1, B.
  for (TWinControl* child : tab_list_) {
    list.push_back(child);
    child->GetTabOrderList(list);
  }
}

void TWinControl::GetGraphicTabList(std::vector<TGraphicControl*>& list) const
{
  // Graphic tab stops follow the order of controls_, not a tab order of their own.
  for (TControl* child : controls_)
    if (auto* graphic = dynamic_cast<TGraphicControl*>(child);
        graphic != nullptr && graphic->TabStop() && graphic->Visible() && graphic->Enabled())
      list.push_back(graphic);
}

void TWinControl::SetFocusedGraphic(TGraphicControl* control)
{
  if (control == focused_graphic_)
    return;
  TGraphicControl* previous = focused_graphic_;
  // Stored before the call, since GraphicFocusChanged redraws both the previous control and the
  // one now in focused_graphic_.
  focused_graphic_ = control;
  GraphicFocusChanged(previous);
}

bool TWinControl::StepGraphicFocus(int step, bool wrap)
{
  std::vector<TGraphicControl*> list;
  GetGraphicTabList(list);
  const int count = static_cast<int>(list.size());
  if (count == 0)
    return false;
  const auto at = std::find(list.begin(), list.end(), focused_graphic_);
  // With no focused stop in the list, the start lies just outside it: of three stops, step 1 goes
  // from -1 to 0 and step -1 from 3 to 2.
  const int from = at != list.end() ? static_cast<int>(at - list.begin()) : step > 0 ? -1 : count;
  int to = from + step;
  if (to < 0 || to >= count) {
    // The focus stays unchanged here, and false lets Tab move on to the next widget.
    if (!wrap)
      return false;
    // The remainder of a negative number is negative in C++, hence the added count: for three
    // stops, -1 becomes 2 and 3 becomes 0.
    to = (to % count + count) % count;
  }
  SetFocusedGraphic(list[static_cast<std::size_t>(to)]);
  return true;
}

void TWinControl::Dispatch(TMessage& message)
{
  switch (message.Msg) {
  case CM_SYSCOLORCHANGE: CMSysColorChange(message); break;
  case CM_ENTER: DoEnter(); break;
  case CM_EXIT: DoExit(); break;
  case WM_CONTEXTMENU: WMContextMenu(message); break;
  default: TControl::Dispatch(message);
  }
}

void TWinControl::DoEnter()
{
  if (OnEnter)
    OnEnter(this);
}

void TWinControl::DoExit()
{
  if (OnExit)
    OnExit(this);
}

// A graphic control under the pointer has the first say, then this control;
// what neither takes goes on to the parent, as the window system passes it.
void TWinControl::WMContextMenu(TMessage& message)
{
  const TPoint at = PointOfLParam(message.LParam);
  // A menu asked for from the keyboard carries (-1, -1), so no child is looked up. The message
  // keeps screen coordinates, which lets the parent convert them for itself.
  if (at != Point(-1, -1))
    if (TControl* child = ControlAtPos(ScreenToClient(at));
        child != nullptr && child->Enabled() && !InheritsFrom<TWinControl>(child))
      child->Perform(message);
  TControl::WMContextMenu(message);
  if (message.Result == 0 && Parent() != nullptr)
    Parent()->Perform(message);
}

// System colours now have other values: what shows them is shown again.
void TWinControl::CMSysColorChange(TMessage& message)
{
  // Graphic children need no message, as they are repainted with this control.
  for (TControl* child : controls_)
    if (InheritsFrom<TWinControl>(child))
      child->Perform(message);
  ColorChanged();
}

void TWinControl::BoundsChanged()
{
  TControl::BoundsChanged();
  SyncNativeBounds();
  Realign();
}

void TWinControl::VisibleChanged()
{
  SyncNativeVisible();
  TControl::VisibleChanged();
}

TCustomControl::TCustomControl(TComponent* owner) : TWinControl(owner)
{}

TCustomControl::~TCustomControl() = default;

TCanvas* TCustomControl::Canvas()
{
  if (!canvas_)
    canvas_ = std::make_unique<TCanvas>();
  TBitmap* buffer = BackBuffer();
  // Set again on each call, because the surface changes between paints; without a buffer the
  // writable area is empty.
  canvas_->SetTarget(buffer, Point(0, 0), buffer != nullptr ? Rect(0, 0, buffer->Width(), buffer->Height()) : TRect{});
  return canvas_.get();
}

const TClassInfo& TCustomControl::StaticClassInfo()
{
  static const TClassInfo info("TCustomControl", &TWinControl::StaticClassInfo(), nullptr, {});
  return info;
}

TCustomForm* GetParentForm(const TControl* control)
{
  // Finds the outermost control, so the result is null when that is not a form, or when control is
  // null.
  const TControl* top = control;
  while (top != nullptr && top->Parent() != nullptr)
    top = top->Parent();
  return dynamic_cast<TCustomForm*>(const_cast<TControl*>(top));
}
