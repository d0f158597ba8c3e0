#pragma once

#include "vcl/Classes.h"
#include "vcl/Graphics.h"
#include "vcl/Messages.h"
#include "vcl/TypInfo.h"
#include "vcl/Types.h"
#include "vcl/Windows.h"

#include <memory>
#include <vector>

class TWinControl;
class TNativeWindow;

// Frees a native window. The backend defines it, so that the model never
// needs the native window's definition.
struct TNativeWindowDeleter {
  void operator()(TNativeWindow* native) const;
};
using TNativeWindowPtr = std::unique_ptr<TNativeWindow, TNativeWindowDeleter>;
class TPopupMenu;

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
enum TAnchorKind { akLeft, akTop, akRight, akBottom };
using TAnchors = TSet<TAnchorKind>;

enum TControlStyleItem {
  csAcceptsControls,
  csCaptureMouse,
  csClickEvents,
  csFramed,
  csSetCaption,
  csOpaque,
  csDoubleClicks,
  csReplicatable,
  csNoStdEvents,
};
using TControlStyle = TSet<TControlStyleItem>;

// A mouse pointer shape: one of the library's standard cursors, or a number
// a program would register a cursor of its own under, which shows the arrow.
using TCursor = int;
constexpr TCursor crDefault = 0;
constexpr TCursor crNone = -1;
constexpr TCursor crArrow = -2;
constexpr TCursor crCross = -3;
constexpr TCursor crIBeam = -4;
constexpr TCursor crSizeNESW = -6;
constexpr TCursor crSizeNS = -7;
constexpr TCursor crSizeNWSE = -8;
constexpr TCursor crSizeWE = -9;
constexpr TCursor crUpArrow = -10;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crDrag = -12;
constexpr TCursor crNoDrop = -13;
constexpr TCursor crHSplit = -14;
constexpr TCursor crVSplit = -15;
constexpr TCursor crMultiDrag = -16;
constexpr TCursor crSQLWait = -17;
constexpr TCursor crNo = -18;
constexpr TCursor crAppStart = -19;
constexpr TCursor crHelp = -20;
constexpr TCursor crHandPoint = -21;
constexpr TCursor crSizeAll = -22;

enum TBiDiMode { bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly };

// What assistive technology announces a control as.
enum TAccessibleRole { arClient, arStaticText, arButton, arGraphic, arGrouping };

// What a stored definition may give a control: a position within the window
// system's 16-bit coordinates, and a size, a font's included, up to the side
// of the largest square picture the layer decodes, so that no control needs
// a bitmap larger than a picture. Sums of a few stay far inside an int.
constexpr int MaxControlPosition = 32767;
constexpr int MaxControlExtent = 5120;
constexpr int MaxFontPoints = MaxControlExtent * 72 / ScreenPixelsPerInch;

extern const TEnumNames<TAlign> AlignNames;
extern const TEnumNames<TAnchorKind> AnchorNames;
extern const TEnumNames<TCursor> CursorNames;

// What every control publishes, in its ancestors' places: the list a class
// keeps when it hides the rest of its ancestors' properties.
TPropertyNames PublishedByEveryControl();

enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TMouseButton { mbLeft, mbRight, mbMiddle };
enum TShiftStateItem { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = TSet<TShiftStateItem>;

using TMouseEvent = TMethodPtr<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = TMethodPtr<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
using TCanResizeEvent = TMethodPtr<void(TObject* Sender, int& NewWidth, int& NewHeight, bool& Resize)>;
using TConstrainedResizeEvent =
    TMethodPtr<void(TObject* Sender, int& MinWidth, int& MinHeight, int& MaxWidth, int& MaxHeight)>;

class TSizeConstraints : public TPersistent {
  VCL_CLASS(TSizeConstraints)
public:
  int MinWidth() const { return min_width_; }
  int MinHeight() const { return min_height_; }
  int MaxWidth() const { return max_width_; }
  int MaxHeight() const { return max_height_; }
  void SetMinWidth(int value);
  void SetMinHeight(int value);
  void SetMaxWidth(int value);
  void SetMaxHeight(int value);

  TNotifyEvent OnChange;

private:
  void Changed();
  int min_width_ = 0;
  int min_height_ = 0;
  int max_width_ = 0;
  int max_height_ = 0;
};

// A control: bounds in its parent's client coordinates, visibility, alignment
// and anchors, and messages handled by number.
class TControl : public TComponent {
  VCL_CLASS(TControl)
public:
  explicit TControl(TComponent* owner);
  ~TControl() override;
  static const TClassInfo& StaticClassInfo();

  TWinControl* Parent() const { return parent_; }
  virtual void SetParent(TWinControl* parent);
  void SetParentComponent(TComponent* parent) override;
  bool HasParent() const override { return true; }

  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetLeft(int value) { SetBounds(value, top_, width_, height_); }
  void SetTop(int value) { SetBounds(left_, value, width_, height_); }
  void SetWidth(int value) { SetBounds(left_, top_, value, height_); }
  void SetHeight(int value) { SetBounds(left_, top_, width_, value); }
  virtual void SetBounds(int left, int top, int width, int height);
  TRect BoundsRect() const { return Bounds(left_, top_, width_, height_); }
  void SetBoundsRect(const TRect& r) { SetBounds(r.Left, r.Top, r.Width(), r.Height()); }

  // The client area: the whole control unless a descendant has a frame.
  virtual TRect ClientRect() const;
  int ClientWidth() const { return ClientRect().Width(); }
  int ClientHeight() const { return ClientRect().Height(); }
  void SetClientWidth(int value);
  void SetClientHeight(int value);
  // The client area's top-left corner in screen coordinates.
  virtual TPoint ClientOrigin() const;
  TPoint ClientToScreen(TPoint point) const;
  TPoint ScreenToClient(TPoint point) const;

  bool Visible() const { return visible_; }
  void SetVisible(bool value);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  // Visible, and so is every parent up to a shown window.
  virtual bool Showing() const;
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool value);

  TAlign Align() const { return align_; }
  void SetAlign(TAlign value);
  TAnchors Anchors() const { return anchors_; }
  void SetAnchors(TAnchors value);
  TSizeConstraints* Constraints() const { return constraints_.get(); }
  bool AutoSize() const { return auto_size_; }
  virtual void SetAutoSize(bool value);

  const TControlStyle& ControlStyle() const { return control_style_; }
  void SetControlStyle(TControlStyle value) { control_style_ = value; }

  const std::string& Caption() const { return text_; }
  void SetCaption(const std::string& value) { SetText(value); }
  const std::string& Text() const { return text_; }
  void SetText(const std::string& value);
  // A colour or font set on the control itself clears ParentColor or
  // ParentFont.
  TColor Color() const { return color_; }
  void SetColor(TColor value);
  TFont* Font() const { return font_.get(); }
  void SetFont(TFont* value) { font_->Assign(value); }
  // While one of these holds, the control has its parent's colour, font,
  // ShowHint or BiDiMode, and follows the parent's changes of it.
  bool ParentColor() const { return parent_color_; }
  void SetParentColor(bool value);
  bool ParentFont() const { return parent_font_; }
  void SetParentFont(bool value);
  bool ParentShowHint() const { return parent_show_hint_; }
  void SetParentShowHint(bool value);
  bool ParentBiDiMode() const { return parent_bidi_mode_; }
  void SetParentBiDiMode(bool value);

  // The tooltip shown while the pointer rests over the control: the part of
  // Hint before a "|", when ShowHint holds here or, failing that, further up
  // the parent chain (GetHintControl), and the application shows hints.
  const std::string& Hint() const { return hint_; }
  void SetHint(const std::string& value) { hint_ = value; }
  bool ShowHint() const { return show_hint_; }
  void SetShowHint(bool value);
  // The pointer's shape over the control; crDefault leaves it to the parent,
  // and at the top to the native window.
  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor value);
  // The menu a right click, the Menu key or Shift+F10 opens over the control
  // or, when it has none, over its parent.
  TPopupMenu* PopupMenu() const { return popup_menu_; }
  void SetPopupMenu(TPopupMenu* value);
  // The reading order of the control's text, and its native widget's layout
  // direction: any mode but bdLeftToRight reads from the right.
  TBiDiMode BiDiMode() const { return bidi_mode_; }
  void SetBiDiMode(TBiDiMode value);
  bool UseRightToLeftReading() const { return bidi_mode_ != bdLeftToRight; }
  // Text aligned to one side swaps sides in bdRightToLeft alone.
  bool UseRightToLeftAlignment() const { return bidi_mode_ == bdRightToLeft; }
  // Kept for the definition's sake: there is no help file to open it in.
  int HelpContext() const { return help_context_; }
  void SetHelpContext(int value) { help_context_ = value; }

  // The name and role a screen reader announces: by default the caption of
  // a control that shows one, as a plain part of its window.
  virtual std::string AccessibleName() const;
  virtual TAccessibleRole AccessibleRole() const { return arClient; }
  // What a screen reader says after the name and role; none by default.
  virtual std::string AccessibleDescription() const { return {}; }

  void BringToFront();
  void SendToBack();
  virtual void Invalidate();
  virtual void Update();
  void Repaint();

  // Delivers a message synchronously through WindowProc.
  LRESULT Perform(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
  void Perform(TMessage& message);
  TWndMethod WindowProc;
  virtual void WndProc(TMessage& message);
  // Handles a message by number; unhandled ones reach DefaultHandler.
  virtual void Dispatch(TMessage& message);
  virtual void DefaultHandler(TMessage& message);

  virtual void Click();
  virtual void DblClick();
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
  void MouseMove(TShiftState shift, int x, int y);

  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TNotifyEvent OnResize;
  TCanResizeEvent OnCanResize;
  TConstrainedResizeEvent OnConstrainedResize;
  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;
  TMouseMoveEvent OnMouseMove;

protected:
  void SetNameInternal(const std::string& name) override;
  void Loaded() override;
  void Notification(TComponent* component, TOperation operation) override;
  virtual bool CanAutoSize(int& newWidth, int& newHeight);
  virtual bool CanResize(int& newWidth, int& newHeight);
  // Applies AutoSize when it is on.
  void AdjustSize();
  virtual void VisibleChanged();
  virtual void EnabledChanged();
  virtual void BoundsChanged();
  virtual void TextChanged();
  virtual void FontChanged();
  virtual void ColorChanged();
  virtual void BiDiModeChanged() {}
  // Takes the parent's colour, font, ShowHint and BiDiMode where the control
  // follows them.
  void FollowParent();
  // Records the bounds and parent client size that anchoring starts from.
  void UpdateAnchorRules();
  void ApplyAnchors(int parentClientWidth, int parentClientHeight);
  // Passes mouse enter and leave on to the parent.
  void CMMouseEnter(TMessage& message);
  void CMMouseLeave(TMessage& message);
  // Opens the control's popup menu for a WM_CONTEXTMENU, whose LParam holds
  // the screen point, or -1 when the keyboard asked: then at the control.
  void WMContextMenu(TMessage& message);

  friend class TWinControl;

private:
  void RequestAlign();
  void FontNotify(TObject* sender);
  void ConstraintsNotify(TObject* sender);
  void Constrain(int& width, int& height);
  void TrackClick(TMessage& message);
  void MouseMessage(TMessage& message);
  void ParentColorChanged();
  void ParentFontChanged();
  void ParentShowHintChanged();
  void ParentBiDiModeChanged();
  // Sets one of the Parent... flags; switched on outside loading, the
  // control takes its parent's value at once.
  void SetFollowing(bool& flag, bool value, void (TControl::*follow)());
  // Runs `take`, which sets the parent's value, while `flag` is set.
  template <typename Take>
  void Follow(bool& flag, Take take);
  // Tells the controls inside this one that one of its followed properties
  // changed.
  void NotifyControls(void (TControl::*changed)());
  bool pressed_ = false;

  TWinControl* parent_ = nullptr;
  int left_ = 0;
  int top_ = 0;
  int width_ = 0;
  int height_ = 0;
  bool visible_ = true;
  bool enabled_ = true;
  bool auto_size_ = false;
  bool anchor_move_ = false;
  TAlign align_ = alNone;
  TAnchors anchors_{akLeft, akTop};
  TRect anchor_origin_;
  int anchor_parent_width_ = 0;
  int anchor_parent_height_ = 0;
  TControlStyle control_style_{csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  std::string text_;
  TColor color_ = clWindow;
  std::unique_ptr<TFont> font_;
  std::unique_ptr<TSizeConstraints> constraints_;
  bool parent_color_ = true;
  bool parent_font_ = true;
  bool parent_show_hint_ = true;
  bool parent_bidi_mode_ = true;
  std::string hint_;
  bool show_hint_ = false;
  TCursor cursor_ = crDefault;
  TPopupMenu* popup_menu_ = nullptr;
  TBiDiMode bidi_mode_ = bdLeftToRight;
  int help_context_ = 0;
};

// A window-less control painted onto its parent's surface.
class TGraphicControl : public TControl {
  VCL_CLASS(TGraphicControl)
public:
  explicit TGraphicControl(TComponent* owner);
  ~TGraphicControl() override;
  static const TClassInfo& StaticClassInfo();
  void Invalidate() override;
  // Draws on the parent's back buffer at this control's place, clipped to
  // its bounds; reads see what the parent painted there.
  TCanvas* Canvas();
  // Paints this control; the parent calls it after its own paint.
  virtual void Paint() {}
  // Window-less controls are mostly labels.
  TAccessibleRole AccessibleRole() const override { return arStaticText; }
  // Whether the keyboard reaches this control inside its parent's window:
  // Tab and the arrow keys move the focus to it, Enter and Space click it.
  virtual bool TabStop() const { return false; }

private:
  std::unique_ptr<TCanvas> canvas_;
};

// A control with a native window that holds child controls in z-order.
class TWinControl : public TControl {
  VCL_CLASS(TWinControl)
public:
  explicit TWinControl(TComponent* owner);
  ~TWinControl() override;
  static const TClassInfo& StaticClassInfo();

  int ControlCount() const { return static_cast<int>(controls_.size()); }
  TControl* Controls(int index) const { return controls_.at(static_cast<std::size_t>(index)); }
  void InsertControl(TControl* control);
  void RemoveControl(TControl* control);
  // The controls owned by `root`, in child order.
  void GetChildren(const TGetChildProc& proc, const TComponent* root) const override;
  bool ContainsControl(const TControl* control) const;
  // The topmost visible child whose bounds hold the point (client
  // coordinates), nil when none does.
  TControl* ControlAtPos(TPoint point) const;

  bool HandleAllocated() const { return native_ != nullptr; }
  // The native window has painted at least once.
  bool Painted() const { return painted_; }
  // Creates the native window (and those of windowed children) when missing.
  void HandleNeeded();
  TNativeWindow* Native() const { return native_.get(); }
  // The native window as a message target, created when missing.
  HWND Handle();

  void Invalidate() override;
  void InvalidateRect(const TRect& rect);
  void Update() override;
  bool Showing() const override;
  // Where the native window's client area is on screen, once it exists.
  TPoint ClientOrigin() const override;
  void Dispatch(TMessage& message) override;

  // Paints the client area into the back buffer: the background (unless the
  // control is opaque), the control's own paint, then its graphic children
  // in child order.
  void PaintWindow();
  // Paints the client area as PaintWindow does, onto `surface` (the client
  // area's pixels, written only inside its writable rectangle).
  void PaintOn(TBitmap& surface);
  // The surface being painted during a paint, else the back buffer.
  TBitmap* BackBuffer() const { return surface_; }

  // Gives this control the keyboard focus (activating its window).
  virtual void SetFocus();
  bool Focused() const;
  bool CanFocus() const;

  // The place among the parent's windowed children in the order Tab walks
  // them. A value set without a parent, or while loading, is kept and
  // applied when the control gets its parent or is loaded.
  int TabOrder() const;
  void SetTabOrder(int value);
  bool TabStop() const { return tab_stop_; }
  void SetTabStop(bool value);
  // Appends the windowed controls inside this one in the order Tab walks
  // them: each child in tab order, followed by its own.
  void GetTabOrderList(std::vector<TWinControl*>& list) const;
  // Whether a form's first activation may focus this control.
  virtual bool TakesInitialFocus() const { return true; }

  // The visible, enabled graphic children that are tab stops, in the order
  // Tab and the arrow keys walk them: by default the child order.
  virtual void GetGraphicTabList(std::vector<TGraphicControl*>& list) const;
  // The graphic child that has the focus while this control has it; the
  // window draws the focus cue around it. Nil when none has.
  TGraphicControl* FocusedGraphic() const { return focused_graphic_; }
  void SetFocusedGraphic(TGraphicControl* control);
  // Moves the focus `step` places along the graphic tab list, from before
  // its start when no child has it. Past an end it wraps around if `wrap`
  // holds; otherwise nothing changes and the answer is false.
  bool StepGraphicFocus(int step, bool wrap);

  // The keyboard focus came into this control, or into one inside it, from
  // outside it within its form (CM_ENTER); or it left for a control outside
  // (CM_EXIT). Switching to another form and back moves neither.
  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;

  // Kept for the definition's sake: the platform's style draws the edges.
  bool Ctl3D() const { return ctl3d_; }
  void SetCtl3D(bool value) { ctl3d_ = value; }
  bool ParentCtl3D() const { return parent_ctl3d_; }
  void SetParentCtl3D(bool value) { parent_ctl3d_ = value; }

  // Lays out aligned and anchored children in the client area.
  void Realign();
  void DisableAlign() { ++align_disabled_; }
  void EnableAlign();

protected:
  // Creates the native window of this control; the layer's default is a plain
  // surface that paints the control's colour.
  virtual TNativeWindowPtr CreateNative();
  // Called with the native window created: push the model's state into it.
  virtual void InitializeNative();
  virtual void AlignControls(TRect& rect);
  virtual void DoEnter();
  virtual void DoExit();
  // The control's own paint, between background and graphic children.
  virtual void PaintSelf() {}
  void Loaded() override;
  void VisibleChanged() override;
  void BoundsChanged() override;
  void ColorChanged() override;
  void EnabledChanged() override;
  void BiDiModeChanged() override;
  virtual void SyncNativeBounds();
  virtual void SyncNativeVisible();
  void SyncNativeOrder();
  // Tab walks the native windows of the whole form in the model's order.
  void SyncNativeTabOrder();
  void DestroyNative();
  // The native window reports a size or place the window manager chose.
  virtual void NativeMovedOrResized(int left, int top, int clientWidth, int clientHeight);

  friend class TControl;
  friend class TNativeWindow;
  friend class TSurfaceWidget;

private:
  void AttachNative();
  void DetachNative();
  void MoveInTabList(TWinControl* child, int index);
  void FixupTabList();
  void CMSysColorChange(TMessage& message);
  // Shows the graphic focus moved from `previous`: the cue, and the news
  // for screen readers.
  void GraphicFocusChanged(TGraphicControl* previous);
  void WMContextMenu(TMessage& message);

  std::vector<TControl*> controls_;
  std::vector<TWinControl*> tab_list_;
  TGraphicControl* focused_graphic_ = nullptr;
  TNativeWindowPtr native_;
  int tab_order_ = -1;
  bool tab_stop_ = false;
  int align_disabled_ = 0;
  bool aligning_ = false;
  bool painted_ = false;
  bool ctl3d_ = true;
  bool parent_ctl3d_ = true;
  std::unique_ptr<TBitmap> back_buffer_;
  TBitmap* surface_ = nullptr;
};

using TAlignScope = TPairScope<TWinControl, &TWinControl::DisableAlign, &TWinControl::EnableAlign>;

// A windowed control that paints itself.
class TCustomControl : public TWinControl {
  VCL_CLASS(TCustomControl)
public:
  explicit TCustomControl(TComponent* owner);
  ~TCustomControl() override;
  static const TClassInfo& StaticClassInfo();
  // Draws on the control's back buffer.
  TCanvas* Canvas();

protected:
  virtual void Paint() {}
  void PaintSelf() override { Paint(); }

private:
  std::unique_ptr<TCanvas> canvas_;
};

// True while a control paints; native geometry changes wait until after.
bool PaintInProgress();

// The form that contains a control, nil when it stands on none.
class TCustomForm;
TCustomForm* GetParentForm(const TControl* control);

// The control whose hint shows while the pointer is over `control`: the first
// of it and its parents whose ShowHint holds; nil when none does.
TControl* GetHintControl(TControl* control);
// The part of a hint before its first "|", all of it without one.
std::string GetShortHint(const std::string& hint);
// The cursor shown over `control`: the first of its and its parents' that is
// not crDefault; crDefault when all are.
TCursor ShownCursor(const TControl* control);
