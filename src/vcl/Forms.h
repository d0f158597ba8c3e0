#pragma once

#include "vcl/Controls.h"

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TMainMenu;

enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum TPosition {
  poDesigned,
  poDefault,
  poDefaultPosOnly,
  poDefaultSizeOnly,
  poScreenCenter,
  poDesktopCenter,
  poMainFormCenter,
  poOwnerFormCenter,
};
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TCloseAction { caNone, caHide, caFree, caMinimize };

using TCloseEvent = TMethodPtr<void(TObject* Sender, TCloseAction& Action)>;
using TIdleEvent = TMethodPtr<void(TObject* Sender, bool& Done)>;
using TExceptionEvent = TMethodPtr<void(TObject* Sender, const std::exception& E)>;

// The window frame drawn around a form's client area, in pixels at 96 ppi.
struct TFrameMetrics {
  int border; // on each side
  int caption; // title bar, above the client area
};
TFrameMetrics FrameMetrics(TFormBorderStyle style);
constexpr int MenuBarHeight = 19;

// A top-level window. Width and Height are its outer size; the client area is
// what the frame (and a menu bar) leave of it.
class TCustomForm : public TWinControl {
  VCL_CLASS(TCustomForm)
public:
  // An empty form, with no stored definition.
  explicit TCustomForm(TComponent* owner);
  ~TCustomForm() override;
  static const TClassInfo& StaticClassInfo();

  TRect ClientRect() const override;
  TPoint ClientOrigin() const override;
  // Switched on, the form fits its client area to its visible children
  // once: they move so that their bounding rectangle starts at the client
  // origin, and the client area takes its size.
  void SetAutoSize(bool value) override;
  bool Showing() const override;

  TFormBorderStyle BorderStyle() const { return border_style_; }
  void SetBorderStyle(TFormBorderStyle value);
  TFormStyle FormStyle() const { return form_style_; }
  void SetFormStyle(TFormStyle value);
  TPosition Position() const { return position_; }
  void SetPosition(TPosition value) { position_ = value; }
  TWindowState WindowState() const { return window_state_; }
  void SetWindowState(TWindowState value);
  TMainMenu* Menu() const { return menu_; }
  void SetMenu(TMainMenu* value);
  bool AutoScroll() const { return auto_scroll_; }
  void SetAutoScroll(bool value) { auto_scroll_ = value; }
  // Kept for the definition's sake: the layer lays out at 96 pixels per inch
  // and runs OnCreate after the constructors, whatever these say.
  int PixelsPerInch() const { return pixels_per_inch_; }
  void SetPixelsPerInch(int value) { pixels_per_inch_ = value; }
  int TextHeight() const { return text_height_; }
  void SetTextHeight(int value) { text_height_ = value; }
  bool OldCreateOrder() const { return old_create_order_; }
  void SetOldCreateOrder(bool value) { old_create_order_ = value; }
  bool Scaled() const { return scaled_; }
  void SetScaled(bool value) { scaled_ = value; }
  bool Active() const;
  // The outer bounds on screen: the frame that the window system drew where
  // it tells, else the model's bounds.
  TRect WindowRect() const;

  void Show();
  void Hide() { SetVisible(false); }
  // The control that gets the focus when the form does.
  TWinControl* ActiveControl() const { return active_control_; }
  void SetActiveControl(TWinControl* control);
  // Makes the control the active one and, on a shown form, focuses it.
  void FocusControl(TWinControl* control);
  // Activates the form and focuses its active control; without one, the
  // control that had the focus last, else the first one.
  void SetFocus() override;
  // The first control in tab order that is a tab stop, can take the focus
  // and takes a form's first focus; failing that, the first tab stop that
  // can take the focus; nil when there is none.
  TWinControl* FirstFocusControl() const;
  // Called as the native window is activated: a window that has never had
  // a focused control focuses the active control or the first one.
  void FocusInitialControl();
  // The window system gave `control` (this form or one of its controls) the
  // keyboard focus. The controls it left get CM_EXIT, innermost first, then
  // those it entered CM_ENTER, outermost first; a handler that moves the
  // focus elsewhere ends the walk. Answers whether the walk ended here.
  bool SetFocusedControl(TWinControl* control);
  // The control that has the form's keyboard focus: the one last focused,
  // the form itself, or nil before the form had the focus.
  TWinControl* FocusedControl() const { return focused_control_; }
  // `control` leaves this form or is destroyed: the focus and the active
  // control no longer rest inside it.
  void DefocusControl(TControl* control);
  // Runs OnClose; hides the form, or ends the application for its main form.
  void Close();
  void BringToFront();

  TNotifyEvent OnCreate;
  TNotifyEvent OnDestroy;
  TNotifyEvent OnShow;
  TNotifyEvent OnHide;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
  TCloseEvent OnClose;

  // The menu bar changed: the native one follows.
  void MenuChanged();

  void Dispatch(TMessage& message) override;

protected:
  // Reads the stored definition of the named resource into this form, then
  // runs OnCreate. Derived forms call it at the end of their constructor.
  void InitFromResource(std::string_view resourceName);
  // Runs OnCreate; an exception it raises is reported, not passed on.
  void DoCreate();
  // Runs OnDestroy once, as the form starts to go; what it raises is
  // reported. A form class that publishes handlers calls it first in its
  // destructor, while the object they are bound to is still whole.
  void DoDestroy();
  virtual void DoClose(TCloseAction& action);
  void Notification(TComponent* component, TOperation operation) override;
  TNativeWindowPtr CreateNative() override;
  void InitializeNative() override;
  void SyncNativeBounds() override;
  void SyncNativeVisible() override;
  void TextChanged() override;
  void NativeMovedOrResized(int left, int top, int clientWidth, int clientHeight) override;

private:
  friend class TApplication;
  // The control that had the keyboard focus before this form took it: a
  // form that hides while it has the focus gives it back there, or, where
  // that cannot take it, to the main form.
  void SetFocusReturn(TWinControl* control);
  void ReturnFocus();
  // Returns it once the call under way is through, unless that call gave
  // some form the focus itself (a popup opened in this one's place).
  void ReturnFocusLater();
  void RefuseOwnDefinition() const;
  void ApplyPositionRule();
  void FitToChildren();
  void ApplyWindowFlags();
  void KeepAboveMainForm();
  int MenuHeight() const;
  TFormBorderStyle border_style_ = bsSizeable;
  TFormStyle form_style_ = fsNormal;
  TPosition position_ = poDesigned;
  TWindowState window_state_ = wsNormal;
  TMainMenu* menu_ = nullptr;
  // The native menu bar's height: the frame table's, or more where the
  // style's items need more.
  int menu_bar_height_ = MenuBarHeight;
  TWinControl* active_control_ = nullptr;
  TWinControl* focus_return_ = nullptr;
  TWinControl* focused_control_ = nullptr;
  bool auto_scroll_ = true;
  int pixels_per_inch_ = ScreenPixelsPerInch;
  int text_height_ = 13;
  bool old_create_order_ = false;
  bool scaled_ = true;
  bool shown_once_ = false;
};

class TForm : public TCustomForm {
  VCL_CLASS(TForm)
public:
  explicit TForm(TComponent* owner);
  static const TClassInfo& StaticClassInfo();
};

// The application object: owns the forms it creates, runs the message loop
// and reports exceptions.
class TApplication : public TComponent {
  VCL_CLASS(TApplication)
public:
  explicit TApplication(TComponent* owner);
  ~TApplication() override;

  void Initialize() {}
  // Creates a form owned by the application; the first one becomes MainForm.
  template <typename T>
  void CreateForm(T** reference);
  TCustomForm* MainForm() const { return main_form_; }
  bool ShowMainForm = true;
  // Whether controls show their hints at all.
  bool ShowHint = true;

  void Run();
  void Terminate();
  bool Terminated() const { return terminated_; }
  // Handles the events that are waiting, then returns.
  void ProcessMessages();

  // Reports the exception being handled (call it inside a catch block).
  void HandleException(TObject* sender);
  void ShowException(const std::exception& e);
  int MessageBox(const std::string& text, const std::string& caption, unsigned flags);
  const std::string& Title() const { return title_; }

  TIdleEvent OnIdle;
  TExceptionEvent OnException;

  // Runs OnIdle; the loop calls it each time its queue has emptied.
  void Idle();
  // The control under the cursor; when it changes, the old one gets
  // CM_MOUSELEAVE and the new one CM_MOUSEENTER. Checked at every mouse
  // move and at idle.
  TControl* MouseControl() const { return mouse_control_; }
  void UpdateMouseControl();
  // Shows the cursor that the control under the pointer asks for.
  void UpdateCursor();
  // The keyboard focus moved to `control` on `form` (nil for both when it
  // left the application, nil control when it went to the form's window):
  // a form that gets it follows one that loses it, OnDeactivate before
  // OnActivate, and the form then walks its controls' entry and exit.
  void FocusMoved(TCustomForm* form, TWinControl* control);

protected:
  void Notification(TComponent* component, TOperation operation) override;

private:
  void FormCreated(TCustomForm* form);
  void IdleAgainSoon();
  friend class TControl;
  void ControlDestroyed(TControl* control);
  // The focus went to `to` from `from`, the form that had it last.
  void RememberFocusReturn(TCustomForm* from, TCustomForm* to);
  TControl* mouse_control_ = nullptr;
  bool WaitingForFirstPaint() const;
  TCustomForm* main_form_ = nullptr;
  bool terminated_ = false;
  bool in_idle_ = false;
  std::string title_;
  struct Native;
  std::unique_ptr<Native> native_;
};

// The screen: its size and every form the application has created.
class TScreen : public TComponent {
  VCL_CLASS(TScreen)
public:
  explicit TScreen(TComponent* owner);

  int Width() const;
  int Height() const;
  TRect WorkAreaRect() const;
  // The desktop's pixels per inch: the layer counts 96 pixels to the inch
  // (ScreenPixelsPerInch), and the desktop's display scaling shows each of
  // them as more device pixels (144 to the inch at 150 %).
  int PixelsPerInch() const;
  int FormCount() const { return static_cast<int>(forms_.size()); }
  TCustomForm* Forms(int index) const { return forms_.at(static_cast<std::size_t>(index)); }
  TCustomForm* ActiveForm() const { return active_form_; }
  // The form that holds the keyboard focus, nil when the application does
  // not.
  TCustomForm* FocusedForm() const { return focused_form_; }

  // Test seam: a fixed screen size instead of the platform's (0 × 0 clears).
  void SetSizeOverride(int width, int height);
  // Test seam: fixed pixels per inch instead of the platform's (0 clears).
  void SetPixelsPerInchOverride(int pixelsPerInch) { pixels_per_inch_override_ = pixelsPerInch; }

private:
  friend class TCustomForm;
  void AddForm(TCustomForm* form) { forms_.push_back(form); }
  void RemoveForm(TCustomForm* form);
  friend class TApplication;
  void SetActiveForm(TCustomForm* form) { active_form_ = form; }
  void SetFocusedForm(TCustomForm* form) { focused_form_ = form; }
  std::vector<TCustomForm*> forms_;
  TCustomForm* active_form_ = nullptr;
  TCustomForm* focused_form_ = nullptr;
  int width_override_ = 0;
  int height_override_ = 0;
  int pixels_per_inch_override_ = 0;
};

extern TApplication* Application;
extern TScreen* Screen;

// Whether the application asks for X11 before Wayland, given a lookup of
// the environment (null when a variable is unset): on a Wayland session with
// an X server at hand, because forms are placed at absolute positions and
// kept on top, which Wayland leaves to the compositor.
bool X11First(const std::function<const char*(const char*)>& environment);

// How the desktop knows a program: the name it shows and screen readers
// announce, which is also its windows' class, and its desktop entry's file
// name without ".desktop", which groups its windows under that entry (the
// application id on Wayland). Either may be empty: the executable's file
// name stands for the first, and no entry is claimed.
struct TApplicationNames {
  std::string displayName;
  std::string desktopFileName;
};

// Creates the application and screen objects and the platform under them
// (reads no command line), and frees them again.
class TApplicationScope {
public:
  explicit TApplicationScope(const TApplicationNames& names = {});
  ~TApplicationScope();
  TApplicationScope(const TApplicationScope&) = delete;
  TApplicationScope& operator=(const TApplicationScope&) = delete;

private:
  // Members, so that what a failing constructor made is freed.
  std::unique_ptr<TScreen> screen_;
  std::unique_ptr<TApplication> application_;
};

template <typename T>
void TApplication::CreateForm(T** reference)
{
  T* form = new T(this);
  *reference = form;
  FormCreated(form);
}
