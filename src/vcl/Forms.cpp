/*
 * Implements forms and the application's and screen's bookkeeping about them. A form registers
 * with the screen when constructed, is filled from its stored definition, and then has OnCreate
 * run; its destructor runs OnDestroy and takes it off the screen's list. Focus changes enter
 * through TApplication::FocusMoved, which first switches between forms and then has the form walk
 * its control tree with exit and enter messages. Handlers may throw or move the focus themselves,
 * so they are called through helpers that report exceptions and notice a nested walk.
 */
#include "vcl/Forms.h"

#include "vcl/Menus.h"
#include "vcl/Streaming.h"
#include "vcl/TypInfo.h"

#include <algorithm>
#include <string_view>

TApplication* Application = nullptr;
TScreen* Screen = nullptr;

namespace {

const TEnumNames<TFormBorderStyle> BorderStyleNames = {
    {"bsNone", bsNone},
    {"bsSingle", bsSingle},
    {"bsSizeable", bsSizeable},
    {"bsDialog", bsDialog},
    {"bsToolWindow", bsToolWindow},
    {"bsSizeToolWin", bsSizeToolWin},
};
const TEnumNames<TFormStyle> FormStyleNames = {
    {"fsNormal", fsNormal},
    {"fsMDIChild", fsMDIChild},
    {"fsMDIForm", fsMDIForm},
    {"fsStayOnTop", fsStayOnTop},
};
const TEnumNames<TPosition> PositionNames = {
    {"poDesigned", poDesigned},
    {"poDefault", poDefault},
    {"poDefaultPosOnly", poDefaultPosOnly},
    {"poDefaultSizeOnly", poDefaultSizeOnly},
    {"poScreenCenter", poScreenCenter},
    {"poDesktopCenter", poDesktopCenter},
    {"poMainFormCenter", poMainFormCenter},
    {"poOwnerFormCenter", poOwnerFormCenter},
};
const TEnumNames<TWindowState> WindowStateNames = {
    {"wsNormal", wsNormal},
    {"wsMinimized", wsMinimized},
    {"wsMaximized", wsMaximized},
};

// Runs a handler as the window system delivers a message to it: what it
// raises is reported, and the caller goes on.
template <typename Call>
void Delivered(TObject* sender, Call call)
{
  try {
    call();
  } catch (...) {
    // With nobody to report to, the exception goes on to the caller.
    if (Application == nullptr)
      throw;
    Application->HandleException(sender);
  }
}

// Counts the focus walks, so that a walk notices a handler that started
// another.
int focusWalks = 0;

// Answers whether the focus stayed put while the handler ran.
bool SendFocusMessage(TWinControl* control, UINT msg)
{
  // SetFocusedControl raises the counter for each walk it starts. A different count afterwards
  // means that the handler moved the focus itself, even if it also raised something.
  const int walks = focusWalks;
  Delivered(control, [control, msg] { control->Perform(msg); });
  return walks == focusWalks;
}

}

// The border's width on one side, then the caption's height. ClientRect and ClientOrigin work from
// these numbers, so they must be changed with both in mind.
TFrameMetrics FrameMetrics(TFormBorderStyle style)
{
  switch (style) {
  case bsNone: return {0, 0};
  case bsSingle:
  case bsDialog: return {3, 19};
  case bsSizeable: return {4, 19};
  case bsToolWindow: return {3, 15};
  case bsSizeToolWin: return {4, 15};
  }
  return {4, 19};
}

bool X11First(const std::function<const char*(const char*)>& environment)
{
  // A variable that is set but empty counts as not set.
  const auto set = [&](const char* name) {
    const char* value = environment(name);
    return value != nullptr && *value != '\0';
  };
  const char* session = environment("XDG_SESSION_TYPE");
  // Either sign of a Wayland session is enough, but the answer is yes only if an X display is
  // offered as well. WAYLAND_DISPLAY=wayland-0 alone gives false; together with DISPLAY=:0 it
  // gives true.
  const bool wayland = set("WAYLAND_DISPLAY") || (session != nullptr && std::string_view(session) == "wayland");
  return wayland && set("DISPLAY");
}

TCustomForm::TCustomForm(TComponent* owner) : TWinControl(owner)
{
  // A form starts hidden, unlike its base's default, and the class description below repeats this
  // along with the colour and the font setting.
  SetVisible(false);
  SetColor(clBtnFace);
  SetParentFont(false);
  SetBounds(0, 0, 320, 240);
  if (Screen != nullptr)
    Screen->AddForm(this);
}

TCustomForm::~TCustomForm()
{
  // Runs first, while the form's own members and its base parts still exist for the OnDestroy
  // handler.
  DoDestroy();
  if (Screen != nullptr)
    Screen->RemoveForm(this);
}

const TClassInfo& TCustomForm::StaticClassInfo()
{
  using F = TCustomForm;
  // The entries marked Inherited give a form's own default for properties that a base class
  // already describes.
  static const TClassInfo info("TCustomForm", &TWinControl::StaticClassInfo(), nullptr,
      {
          {"Color", Prop::Inherited().Default("clBtnFace")},
          {"ParentColor", Prop::Inherited().Default("False")},
          {"ParentFont", Prop::Inherited().Default("False")},
          {"Visible", Prop::Inherited().Default("False")},
          {"AutoScroll", Prop::Boolean(&F::AutoScroll, &F::SetAutoScroll).Default("True")},
          {"BorderStyle", Prop::Enum(&F::BorderStyle, &F::SetBorderStyle, BorderStyleNames).Default("bsSizeable")},
          {"FormStyle", Prop::Enum(&F::FormStyle, &F::SetFormStyle, FormStyleNames).Default("fsNormal")},
          {"Menu", Prop::Reference(&F::Menu, &F::SetMenu)},
          {"OldCreateOrder", Prop::Boolean(&F::OldCreateOrder, &F::SetOldCreateOrder)},
          {"Position", Prop::Enum(&F::Position, &F::SetPosition, PositionNames).Default("poDesigned")},
          {"Scaled", Prop::Boolean(&F::Scaled, &F::SetScaled).Default("True")},
          {"WindowState", Prop::Enum(&F::WindowState, &F::SetWindowState, WindowStateNames).Default("wsNormal")},
          {"OnActivate", Prop::Event(&F::OnActivate)},
          {"OnClose", Prop::Event(&F::OnClose)},
          {"OnCreate", Prop::Event(&F::OnCreate)},
          {"OnDeactivate", Prop::Event(&F::OnDeactivate)},
          {"OnDestroy", Prop::Event(&F::OnDestroy)},
          {"OnHide", Prop::Event(&F::OnHide)},
          {"OnShow", Prop::Event(&F::OnShow)},
          {"PixelsPerInch", Prop::Integer(&F::PixelsPerInch, &F::SetPixelsPerInch).AfterPublished()},
          {"TextHeight", Prop::Integer(&F::TextHeight, &F::SetTextHeight).AfterPublished()},
      });
  return info;
}

TRect TCustomForm::ClientRect() const
{
  const TFrameMetrics frame = FrameMetrics(border_style_);
  // A sizeable form of 320 by 240 without a menu has a client area of 320 - 8 = 312 by 240 - 19 -
  // 8 = 213. A form smaller than its frame yields 0, not a negative size.
  return Rect(0, 0, std::max(0, Width() - 2 * frame.border),
      std::max(0, Height() - frame.caption - 2 * frame.border - MenuHeight()));
}

TPoint TCustomForm::ClientOrigin() const
{
  // Once there is a window its real position is used; the calculation from the frame's numbers
  // stands in until then.
  if (HandleAllocated())
    return TWinControl::ClientOrigin();
  const TFrameMetrics frame = FrameMetrics(border_style_);
  return Point(Left() + frame.border, Top() + frame.border + frame.caption + MenuHeight());
}

void TCustomForm::SetAutoSize(bool value)
{
  // Read before the base class changes the setting. Only a switch from off to on fits the form,
  // and not while its definition is still loading.
  const bool switchedOn = value && !AutoSize();
  TWinControl::SetAutoSize(value);
  if (switchedOn && !Loading())
    FitToChildren();
}

void TCustomForm::FitToChildren()
{
  bool any = false;
  TRect box;
  for (int i = 0; i < ControlCount(); ++i) {
    const TControl* child = Controls(i);
    if (!child->Visible())
      continue;
    const TRect r = child->BoundsRect();
    // The first visible child starts the box; joining it with the empty rectangle would pull in
    // the corner at 0, 0.
    box = any ? Rect(std::min(box.Left, r.Left), std::min(box.Top, r.Top), std::max(box.Right, r.Right),
                    std::max(box.Bottom, r.Bottom))
              : r;
    any = true;
  }
  if (!any)
    return;
  // Held until the method returns, so it spans both the moving of the children and the resizing.
  TAlignScope aligned(*this);
  // Children at (10, 20, 60, 40) and (30, 50, 110, 90) give the box (10, 20, 110, 90). Both move
  // left by 10 and up by 20, and the client area becomes 100 by 70. Hidden children stay where
  // they are.
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* child = Controls(i);
    if (child->Visible())
      child->SetBounds(child->Left() - box.Left, child->Top() - box.Top, child->Width(), child->Height());
  }
  SetClientWidth(box.Width());
  SetClientHeight(box.Height());
}

int TCustomForm::MenuHeight() const
{
  return menu_ != nullptr ? menu_bar_height_ : 0;
}

bool TCustomForm::Showing() const
{
  return Visible();
}

void TCustomForm::SetBorderStyle(TFormBorderStyle value)
{
  if (value == border_style_)
    return;
  border_style_ = value;
  ApplyWindowFlags();
  // Comes after the new style is stored, because the client area depends on the style's frame.
  Realign();
}

void TCustomForm::SetFormStyle(TFormStyle value)
{
  if (value == form_style_)
    return;
  form_style_ = value;
  ApplyWindowFlags();
}

void TCustomForm::SetMenu(TMainMenu* value)
{
  if (!ReplaceReference(menu_, value))
    return;
  MenuChanged();
  Realign();
}

void TCustomForm::Notification(TComponent* component, TOperation operation)
{
  TWinControl::Notification(component, operation);
  // The form only refers to these components, so a reference is cleared as its component goes,
  // before anything can use it again.
  if (operation == opRemove && component == active_control_)
    active_control_ = nullptr;
  if (operation == opRemove && component == focus_return_)
    focus_return_ = nullptr;
  if (operation == opRemove && component == menu_) {
    // Cleared first, so that MenuChanged and MenuHeight already find no menu.
    menu_ = nullptr;
    MenuChanged();
  }
}

void TCustomForm::SetActiveControl(TWinControl* control)
{
  // Null is accepted and clears the active control. The form itself is refused; SetFocusedControl
  // passes null in that case.
  if (control != nullptr && (control == this || !ContainsControl(control)))
    throw EInvalidOperation("Invalid active control");
  ReplaceReference(active_control_, control);
}

void TCustomForm::SetFocusReturn(TWinControl* control)
{
  // A control inside this form is no place to return to when the form goes away, so it is replaced
  // by null.
  if (control != nullptr && ContainsControl(control))
    control = nullptr;
  ReplaceReference(focus_return_, control);
}

void TCustomForm::ReturnFocus()
{
  // Falls back to the main form when the remembered control is gone or cannot take the focus now.
  // Neither being possible, the focus is left alone.
  if (focus_return_ != nullptr && focus_return_->CanFocus()) {
    focus_return_->SetFocus();
    return;
  }
  TCustomForm* main = Application != nullptr ? Application->MainForm() : nullptr;
  if (main != nullptr && main != this && main->CanFocus())
    main->SetFocus();
}

void TCustomForm::FocusControl(TWinControl* control)
{
  // Recorded even while the form is hidden; the focus itself moves only if the form is visible.
  SetActiveControl(control);
  if (Visible())
    SetFocus();
}

// Walks from the control that has the focus up to the nearest container shared with the new one,
// then down to it. Going from Edit1 in Panel1 to Edit2 in Panel2 sends exit to Edit1 and Panel1,
// then enter to Panel2 and Edit2. Answers false if the control belongs to another form or if a
// handler started a walk of its own, which then has the last word.
bool TCustomForm::SetFocusedControl(TWinControl* control)
{
  if (GetParentForm(control) != this)
    return false;
  ++focusWalks;
  SetActiveControl(control == this ? nullptr : control);
  // With no focus yet the walk starts at the form, so nothing is exited.
  if (focused_control_ == nullptr)
    focused_control_ = this;
  while (!focused_control_->ContainsControl(control)) {
    TWinControl* leaving = focused_control_;
    // Moved on before the message is sent, so that a walk started by the handler begins from the
    // right place and does not exit the same control again.
    focused_control_ = leaving->Parent();
    if (!SendFocusMessage(leaving, CM_EXIT))
      return false;
  }
  while (focused_control_ != control) {
    TWinControl* entering = control;
    // Climbs from the target to the control directly below the current container, because enter
    // messages go from the outside in.
    while (entering->Parent() != focused_control_)
      entering = entering->Parent();
    focused_control_ = entering;
    if (!SendFocusMessage(entering, CM_ENTER))
      return false;
  }
  return true;
}

void TCustomForm::DefocusControl(TControl* control)
{
  // True for the control itself and for anything nested in it, found by climbing the parents.
  const auto inside = [control](const TControl* focus) {
    for (; focus != nullptr; focus = focus->Parent())
      if (focus == control)
        return true;
    return false;
  };
  // The focus record falls back to the parent without any exit messages being sent.
  if (inside(focused_control_))
    focused_control_ = control->Parent();
  if (inside(active_control_))
    SetActiveControl(nullptr);
}

TWinControl* TCustomForm::FirstFocusControl() const
{
  std::vector<TWinControl*> order;
  GetTabOrderList(order);
  TWinControl* first = nullptr;
  // In tab order, the first control that asks for the initial focus wins at once. Otherwise the
  // first that could take it is used, and null is returned when there is none.
  for (TWinControl* control : order) {
    if (!control->TabStop() || !control->CanFocus())
      continue;
    if (control->TakesInitialFocus())
      return control;
    if (first == nullptr)
      first = control;
  }
  return first;
}

void TCustomForm::Dispatch(TMessage& message)
{
  if (message.Msg == WM_ACTIVATE) {
    // Only activation is recorded; on deactivation the screen keeps this form as its active one.
    // Either way the message ends here and does not reach the base class.
    if (LoWord(message.WParam) != WA_INACTIVE)
      Screen->SetActiveForm(this);
    message.Result = 0;
    return;
  }
  TWinControl::Dispatch(message);
}

void TCustomForm::Show()
{
  SetVisible(true);
  BringToFront();
}

void TCustomForm::Close()
{
  // The handler receives this by reference and may change it; caNone keeps the form open.
  TCloseAction action = caHide;
  DoClose(action);
  if (action == caNone)
    return;
  // Closing the main form ends the application, whichever action other than caNone was chosen.
  if (Application != nullptr && Application->MainForm() == this)
    Application->Terminate();
  else if (action == caHide || action == caFree)
    Hide();
}

void TCustomForm::DoClose(TCloseAction& action)
{
  if (OnClose)
    OnClose(this, action);
}

void TCustomForm::InitFromResource(std::string_view resourceName)
{
  // Checked before any reading starts, which is what stops a definition from loading itself again
  // and again.
  RefuseOwnDefinition();
  try {
    ReadComponentRes(this, resourceName);
  } catch (...) {
    // A form that was never created is not destroyed as one.
    OnDestroy = nullptr;
    throw;
  }
  // Reached only after a complete read, so OnCreate finds the form's properties and children in
  // place.
  DoCreate();
}

// A form of this class in the definition being read would read that
// definition again, without end.
void TCustomForm::RefuseOwnDefinition() const
{
  // Climbs the owners, looking for one of the same class that is still loading. Owners that have
  // finished loading do not matter, so a form may own another of its class once it is built.
  for (const TComponent* owner = Owner(); owner != nullptr; owner = owner->Owner())
    if (owner->Loading() && owner->ClassName() == ClassName())
      throw EReadError("Class " + std::string(ClassName()) + " cannot be created inside its own definition");
}

// As the library does, what the handler raises is reported and the form
// stays created.
void TCustomForm::DoCreate()
{
  if (OnCreate)
    Delivered(this, [this] { OnCreate(this); });
}

void TCustomForm::DoDestroy()
{
  // The state doubles as a mark that this has run, so a repeated call does nothing and OnDestroy
  // is called at most once.
  if (ComponentState().Contains(csDestroying))
    return;
  IncludeState(csDestroying);
  if (!OnDestroy)
    return;
  try {
    OnDestroy(this);
  } catch (...) {
    // Nothing leaves a destructor; without an application nobody is told.
    if (Application != nullptr)
      Application->HandleException(this);
  }
}

void TCustomForm::ApplyPositionRule()
{
  const auto centreOver = [this](const TRect& area) {
    // Half of the spare room goes on each side: a form 320 wide on a screen 1920 wide starts at
    // 800. A form larger than the area sticks out on both sides.
    SetBounds(area.Left + (area.Width() - Width()) / 2, area.Top + (area.Height() - Height()) / 2, Width(), Height());
  };
  // Filling the work area takes precedence over the position setting.
  if (Align() == alClient) {
    SetBoundsRect(Screen->WorkAreaRect());
    return;
  }
  switch (position_) {
  case poScreenCenter:
  case poDesktopCenter: centreOver(Rect(0, 0, Screen->Width(), Screen->Height())); break;
  case poMainFormCenter:
  case poOwnerFormCenter: {
    // The cast gives null when the owner is not a form. That case, and the main form being asked
    // to centre over itself, end in centring on the screen.
    TCustomForm* over = position_ == poMainFormCenter ? Application->MainForm() : dynamic_cast<TCustomForm*>(Owner());
    if (over == nullptr || over == this)
      centreOver(Rect(0, 0, Screen->Width(), Screen->Height()));
    else
      centreOver(over->BoundsRect());
    break;
  }
  // The remaining settings leave the bounds as they are.
  default: break;
  }
}

TForm::TForm(TComponent* owner) : TCustomForm(owner)
{}

const TClassInfo& TForm::StaticClassInfo()
{
  static const TClassInfo info("TForm", &TCustomForm::StaticClassInfo(), FactoryOf<TForm>(), {});
  return info;
}

void TApplication::FormCreated(TCustomForm* form)
{
  // The first form created becomes the main form and later ones do not replace it. Once it is
  // removed the place is free again.
  if (main_form_ == nullptr)
    main_form_ = form;
}

void TApplication::Notification(TComponent* component, TOperation operation)
{
  TComponent::Notification(component, operation);
  if (operation == opRemove && component == main_form_)
    main_form_ = nullptr;
}

void TApplication::ControlDestroyed(TControl* control)
{
  if (mouse_control_ == control)
    mouse_control_ = nullptr;
}

void TApplication::FocusMoved(TCustomForm* form, TWinControl* control)
{
  if (TCustomForm* previous = Screen->FocusedForm(); form != previous) {
    // Stored before the handlers run, so they already see the new form as the focused one.
    // OnDeactivate of the old form comes before OnActivate of the new, and a null form brings only
    // the former.
    Screen->SetFocusedForm(form);
    if (previous != nullptr && previous->OnDeactivate)
      Delivered(previous, [previous] { previous->OnDeactivate(previous); });
    if (form != nullptr && form->OnActivate)
      Delivered(form, [form] { form->OnActivate(form); });
  }
  // The exit and enter messages within the form follow after the events of the forms.
  if (form != nullptr && control != nullptr)
    form->SetFocusedControl(control);
}

// A form gone from the screen passes on where its focus would have gone.
void TApplication::RememberFocusReturn(TCustomForm* from, TCustomForm* to)
{
  if (from == nullptr || to == nullptr || from == to)
    return;
  TWinControl* focused = from->FocusedControl() != nullptr ? from->FocusedControl() : from;
  // If focus went from A to B to C and B is hidden by then, C is given what B remembered of A.
  to->SetFocusReturn(from->Visible() ? focused : from->focus_return_);
}

void TApplication::HandleException(TObject* sender)
{
  try {
    // Raises the exception being handled once more to find out its type. This therefore has to be
    // called from within a catch block; with no current exception the program would be terminated.
    throw;
  } catch (const std::exception& e) {
    if (OnException)
      OnException(sender, e);
    else
      ShowException(e);
  } catch (...) {
    // OnException takes a std::exception, so anything else is shown directly and does not reach
    // the handler.
    ShowException(Exception("Unknown exception"));
  }
}

TScreen::TScreen(TComponent* owner) : TComponent(owner)
{}

void TScreen::RemoveForm(TCustomForm* form)
{
  std::erase(forms_, form);
  // These pointers do not own the form and would otherwise outlive it. No deactivation event is
  // sent.
  if (active_form_ == form)
    active_form_ = nullptr;
  if (focused_form_ == form)
    focused_form_ = nullptr;
}

void TScreen::SetSizeOverride(int width, int height)
{
  width_override_ = width;
  height_override_ = height;
}
