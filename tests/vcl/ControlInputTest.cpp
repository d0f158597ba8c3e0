// The layer's rules for what a control does with the keyboard focus, the
// pointer and its parent: focus entry and exit, context menus, hints,
// cursors, followed parent properties and the mouse events.

#include "support/ControlInput.h"
#include "support/MakeControl.h"
#include "support/MessageBoxRecorder.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "vcl/Windows.h"

#include <QCursor>
#include <QMouseEvent>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Writes down focus and activation events as "Name+" (enter, activate) and
// "Name-" (exit, deactivate).
struct FocusLog {
  void Enter(TObject* sender) { events.push_back(NameOf(sender) + "+"); }
  void Exit(TObject* sender) { events.push_back(NameOf(sender) + "-"); }
  // Logs before it throws, so the log shows that the handler ran.
  void FailingEnter(TObject* sender)
  {
    Enter(sender);
    throw EInvalidOperation("No entry");
  }
  // The cast is unchecked, so this log may be attached to components only.
  static std::string NameOf(TObject* sender) { return static_cast<TComponent*>(sender)->Name(); }
  // Hands over the events and leaves the log empty, so each check sees just what happened since
  // the one before.
  std::vector<std::string> Take()
  {
    std::vector<std::string> taken;
    taken.swap(events);
    return taken;
  }
  std::vector<std::string> events;
};

// Makes the control and attaches both focus events. The control keeps a pointer to the log, which
// therefore has to live longer.
template <typename T>
T* Logged(TWinControl* parent, const std::string& name, FocusLog& log)
{
  T* control = Make<T>(parent, name);
  control->OnEnter = TNotifyEvent(&log, &FocusLog::Enter);
  control->OnExit = TNotifyEvent(&log, &FocusLog::Exit);
  return control;
}

// Activation goes into the same list as entry and exit, so their order relative to each other can
// be checked.
void LogActivation(TCustomForm& form, FocusLog& log)
{
  form.OnActivate = TNotifyEvent(&log, &FocusLog::Enter);
  form.OnDeactivate = TNotifyEvent(&log, &FocusLog::Exit);
}

// Form1 holds PanelA (ButtonA1, ButtonA2), PanelB (PanelB1 (ButtonB)) and
// ButtonC; Form2 holds Button2.
class FocusEvents : public ::testing::Test {
protected:
  FocusEvents()
  {
    form1.SetName("Form1");
    form2.SetName("Form2");
    LogActivation(form1, log);
    LogActivation(form2, log);
    auto* panelA = Logged<TPanel>(&form1, "PanelA", log);
    buttonA1 = Logged<TButton>(panelA, "ButtonA1", log);
    buttonA2 = Logged<TButton>(panelA, "ButtonA2", log);
    auto* panelB = Logged<TPanel>(&form1, "PanelB", log);
    buttonB = Logged<TButton>(Logged<TPanel>(panelB, "PanelB1", log), "ButtonB", log);
    buttonC = Logged<TButton>(&form1, "ButtonC", log);
    button2 = Logged<TButton>(&form2, "Button2", log);
    // Chosen before the form is shown, so the first activation has a chain of controls to enter:
    // PanelA, then ButtonA1.
    form1.SetActiveControl(buttonA1);
  }

  // Declared before the forms and so destroyed after them: events raised while they go still find
  // the log.
  FocusLog log;
  TForm form1{nullptr};
  TForm form2{nullptr};
  TButton* buttonA1;
  TButton* buttonA2;
  TButton* buttonB;
  TButton* buttonC;
  TButton* button2;
};

TEST_F(FocusEvents, TheControlsLeftThenThoseEnteredInTheLibrarysOrder)
{
  ASSERT_TRUE(ShowActive(form1));
  EXPECT_THAT(log.Take(), ElementsAre("Form1+", "PanelA+", "ButtonA1+")) << "the first activation enters";
  buttonA2->SetFocus();
  EXPECT_THAT(log.Take(), ElementsAre("ButtonA1-", "ButtonA2+")) << "within the panel";
  buttonB->SetFocus();
  // Exits run from the inside out up to the nearest common parent, then entries run from the
  // outside in. ButtonA2 and ButtonB have just the form in common, so both levels on the left go
  // before the three on the right are entered. The move within PanelA above left the panel itself
  // alone.
  EXPECT_THAT(log.Take(), ElementsAre("ButtonA2-", "PanelA-", "PanelB+", "PanelB1+", "ButtonB+"));
  buttonC->SetFocus();
  EXPECT_THAT(log.Take(), ElementsAre("ButtonB-", "PanelB1-", "PanelB-", "ButtonC+"));
  buttonC->SetFocus();
  EXPECT_THAT(log.Take(), IsEmpty()) << "focusing the focused control";

  ASSERT_TRUE(ShowActive(form2));
  // Form2 was given no active control, yet its first activation enters Button2.
  EXPECT_THAT(log.Take(), ElementsAre("Form1-", "Form2+", "Button2+")) << "another form leaves Form1's focus put";
  ASSERT_TRUE(ShowActive(form1));
  EXPECT_THAT(log.Take(), ElementsAre("Form2-", "Form1+")) << "coming back enters nothing";
  EXPECT_EQ(form1.FocusedControl(), buttonC);
  EXPECT_EQ(Screen->FocusedForm(), &form1);
}

TEST_F(FocusEvents, AHandlerThatMovesTheFocusEndsTheWalk)
{
  // Logs the exit and then, still inside the handler, sends the focus elsewhere.
  struct Diverter {
    void Exit(TObject* sender)
    {
      log->Exit(sender);
      elsewhere->SetFocus();
    }
    FocusLog* log;
    TButton* elsewhere;
  } diverter{&log, buttonC};
  buttonA1->OnExit = TNotifyEvent(&diverter, &Diverter::Exit);
  ASSERT_TRUE(ShowActive(form1));
  // Drops the entries made by showing the form.
  log.Take();
  buttonB->SetFocus();
  // The walk towards ButtonB is under way when ButtonA1's exit handler asks for ButtonC. That
  // inner walk completes the exits with PanelA and enters ButtonC. The outer walk then stops, so
  // PanelB, PanelB1 and ButtonB do not appear.
  EXPECT_THAT(log.Take(), ElementsAre("ButtonA1-", "PanelA-", "ButtonC+"));
  EXPECT_EQ(form1.FocusedControl(), buttonC);
  EXPECT_TRUE(buttonC->Focused());
  // The diverter is a local and goes before the fixture's form, so the handler must not stay
  // attached.
  buttonA1->OnExit = nullptr;
}

TEST_F(FocusEvents, WhatAHandlerRaisesIsReportedAndTheWalkGoesOn)
{
  MessageBoxRecorder boxes;
  // The fixture keeps no pointer to PanelB, so it is fetched by name. Its handler now logs the
  // entry and then throws.
  static_cast<TWinControl*>(form1.FindComponent("PanelB"))->OnEnter = TNotifyEvent(&log, &FocusLog::FailingEnter);
  ASSERT_TRUE(ShowActive(form1));
  log.Take();
  buttonB->SetFocus();
  EXPECT_THAT(log.Take(), ElementsAre("ButtonA1-", "PanelA-", "PanelB+", "PanelB1+", "ButtonB+"));
  ASSERT_EQ(boxes.boxes.size(), 1u);
  // The exception's text "No entry" is shown with a full stop added.
  EXPECT_EQ(boxes.boxes[0].text, "No entry.");
}

TEST_F(FocusEvents, AControlThatGoesTakesTheFocusWalkToItsParent)
{
  ASSERT_TRUE(ShowActive(form1));
  buttonB->SetFocus();
  log.Take();
  auto* panelB = static_cast<TWinControl*>(form1.FindComponent("PanelB"));
  // Deletes PanelB1, which owns the focused ButtonB. The nearest control left is PanelB: it takes
  // over as the focused control, while the form's ActiveControl becomes null.
  delete buttonB->Parent();
  EXPECT_EQ(form1.FocusedControl(), panelB);
  EXPECT_EQ(form1.ActiveControl(), nullptr);
  // What the deletion itself logged is dropped unchecked.
  log.Take();
  buttonC->SetFocus();
  // PanelB counts as entered, so it is left like any other control that had the focus.
  EXPECT_THAT(log.Take(), ElementsAre("PanelB-", "ButtonC+"));
}

// Records what the menus did.
struct MenuLog {
  void Popped(TObject* sender) { events.push_back("popup " + static_cast<TComponent*>(sender)->Name()); }
  void Clicked(TObject* sender) { events.push_back("click " + static_cast<TComponent*>(sender)->Name()); }
  std::vector<std::string> events;
};

// The owner gets the items as well as the menu, which lets the tests find an item by name on the
// form.
TPopupMenu* MakeMenu(
    TComponent* owner, const std::string& name, std::initializer_list<const char*> captions, MenuLog& log)
{
  auto* menu = new TPopupMenu(owner);
  menu->SetName(name);
  menu->OnPopup = TNotifyEvent(&log, &MenuLog::Popped);
  for (const char* caption : captions) {
    auto* item = new TMenuItem(owner);
    item->SetCaption(caption);
    // The count is read before the item is added, so numbering starts at 1: the captions "&Open"
    // and "Ticked" become PanelMenu1 and PanelMenu2.
    item->SetName(name + std::to_string(menu->Items()->Count() + 1));
    item->OnClick = TNotifyEvent(&log, &MenuLog::Clicked);
    menu->Items()->Add(item);
  }
  return menu;
}

// A panel with a menu holds a button without one and a label with its own.
class ContextMenus : public ::testing::Test {
protected:
  ContextMenus()
  {
    form.SetBounds(100, 100, 400, 300);
    panel = Make<TPanel>(&form, "Panel");
    panel->SetBounds(20, 20, 300, 200);
    panel->SetPopupMenu(MakeMenu(&form, "PanelMenu", {"&Open", "Ticked"}, log));
    // The second item, "Ticked". Its check mark is what shows as "[x]" in the lists below.
    static_cast<TMenuItem*>(form.FindComponent("PanelMenu2"))->SetChecked(true);
    button = Make<TButton>(panel, "Button");
    button->SetBounds(10, 10, 75, 25);
    label = Make<TLabel>(panel, "Label");
    label->SetBounds(10, 100, 80, 20);
    label->SetPopupMenu(MakeMenu(&form, "LabelMenu", {"Copy"}, log));
  }
  // Runs before the members are destroyed, so a menu that a test left open is closed while its
  // form still exists.
  ~ContextMenus() override { CloseMenus(); }

  MenuLog log;
  TForm form{nullptr};
  TPanel* panel;
  TButton* button;
  TLabel* label;
};

TEST_F(ContextMenus, ARightClickOpensTheMenuOfTheControlOrOfItsParentAtThePointer)
{
  ASSERT_TRUE(ShowActive(form));
  // This point is on the bare panel, clear of both the button and the label.
  RightClickAt(*panel, Point(200, 50));
  EXPECT_THAT(OpenMenuItems(), ElementsAre("&Open", "[x] Ticked"));
  EXPECT_EQ(OpenMenuAt(), panel->ClientToScreen(Point(200, 50)));
  EXPECT_EQ(panel->PopupMenu()->PopupComponent(), panel);
  CloseMenus();
  // Sent to the panel in the panel's coordinates. The label covers 10 to 90 across and 100 to 120
  // down, so the point lies over it.
  RightClickAt(*panel, Point(20, 105));
  EXPECT_THAT(OpenMenuItems(), ElementsAre("Copy")) << "the label's own";
  CloseMenus();
  label->SetEnabled(false);
  RightClickAt(*panel, Point(20, 105));
  EXPECT_THAT(OpenMenuItems(), ElementsAre("&Open", "[x] Ticked")) << "a disabled label's goes unasked";
  CloseMenus();
  RightClickAt(*button, Point(5, 5));
  EXPECT_THAT(OpenMenuItems(), ElementsAre("&Open", "[x] Ticked")) << "the button's parent's";
  // The menu names the control it was set on, not the button that was clicked.
  EXPECT_EQ(panel->PopupMenu()->PopupComponent(), panel);
  EXPECT_THAT(log.events, ElementsAre("popup PanelMenu", "popup LabelMenu", "popup PanelMenu", "popup PanelMenu"));
}

TEST_F(ContextMenus, TheKeyboardOpensItAtTheControlThatHasIt)
{
  ASSERT_TRUE(ShowActive(form));
  button->SetFocus();
  // The Menu key and Shift+F10 must act alike. The focus is on the button, but the menu opens at
  // the top left corner of the panel, because the panel has the menu.
  for (const auto& [key, modifiers] : {std::pair{Qt::Key_Menu, Qt::KeyboardModifiers()},
           std::pair{Qt::Key_F10, Qt::KeyboardModifiers(Qt::ShiftModifier)}}) {
    PressKey(key, modifiers);
    EXPECT_THAT(OpenMenuItems(), ElementsAre("&Open", "[x] Ticked"));
    EXPECT_EQ(OpenMenuAt(), panel->ClientToScreen(Point(0, 0)));
    CloseMenus();
  }
  // An event with the keyboard as its reason still carries a position. The 3, 3 must be ignored in
  // favour of the panel's corner.
  QContextMenuEvent asked(QContextMenuEvent::Keyboard, QPoint(3, 3), QPoint(3, 3));
  QApplication::sendEvent(QApplication::focusWidget(), &asked);
  EXPECT_EQ(OpenMenuAt(), panel->ClientToScreen(Point(0, 0))) << "asked for from the keyboard otherwise";
  CloseMenus();
  PressKey(Qt::Key_F10);
  EXPECT_THAT(OpenMenuItems(), IsEmpty()) << "F10 alone";
  panel->PopupMenu()->SetAutoPopup(false);
  PressKey(Qt::Key_Menu);
  EXPECT_THAT(OpenMenuItems(), IsEmpty()) << "without AutoPopup";
}

TEST_F(ContextMenus, ChoosingAnItemRunsItsOnClickAndLeavesItsCheckMarkToTheProgram)
{
  ASSERT_TRUE(ShowActive(form));
  RightClickAt(*panel, Point(200, 50));
  ChooseMenuItem("Ticked");
  EXPECT_THAT(log.events, ElementsAre("popup PanelMenu", "click PanelMenu2"));
  // Qt flips a checkable action when it is triggered, so the mark is looked at twice: in the
  // property here and in the menu opened again below.
  EXPECT_TRUE(static_cast<TMenuItem*>(form.FindComponent("PanelMenu2"))->Checked());
  RightClickAt(*panel, Point(200, 50));
  EXPECT_THAT(OpenMenuItems(), ElementsAre("&Open", "[x] Ticked"));
  // The menu is still open at this point. Deleting it has to clear the panel's reference and take
  // the open menu off the screen.
  delete panel->PopupMenu();
  EXPECT_EQ(panel->PopupMenu(), nullptr);
  EXPECT_THAT(OpenMenuItems(), IsEmpty()) << "a menu that goes closes";
}

TEST(Hints, TheFirstControlUpTheChainWhoseShowHintHoldsGivesItsShortHint)
{
  TForm form(nullptr);
  auto* panel = Make<TPanel>(&form, "Panel");
  panel->SetBounds(0, 0, 200, 100);
  // The part before the bar is the short hint, which the tooltip shows; the rest is the long one.
  panel->SetHint("Panel|The panel's long hint");
  auto* label = Make<TLabel>(panel, "Label");
  label->SetBounds(10, 10, 50, 20);
  label->SetHint("Label");
  ASSERT_TRUE(ShowActive(form));
  // In the panel's coordinates, inside the label's 10 to 60 across and 10 to 30 down.
  const TPoint overLabel = Point(15, 15);

  EXPECT_EQ(TooltipAt(*panel, overLabel), "") << "no ShowHint anywhere";
  form.SetShowHint(true);
  EXPECT_TRUE(label->ShowHint()) << "followed from the form";
  EXPECT_EQ(TooltipAt(*panel, overLabel), "Label");
  EXPECT_EQ(TooltipAt(*panel, Point(150, 50)), "Panel");
  // Setting the property ends the following of the parent. The search then goes on to the panel,
  // which still follows the form.
  label->SetShowHint(false);
  EXPECT_FALSE(label->ParentShowHint());
  EXPECT_EQ(TooltipAt(*panel, overLabel), "Panel") << "the parent's, over a label that shows none";
  form.SetShowHint(false);
  EXPECT_EQ(TooltipAt(*panel, overLabel), "");
  // The panel now shows hints by its own setting, so just the application's switch can be what
  // hides this one.
  panel->SetShowHint(true);
  Application->ShowHint = false;
  EXPECT_EQ(TooltipAt(*panel, overLabel), "") << "the application shows none";
  // Application is shared by the tests of this program, so its setting is put back.
  Application->ShowHint = true;
}

TEST(Cursors, StandardCursorsShowAsQtShapesOverWindowedAndGraphicControls)
{
  TForm form(nullptr);
  auto* panel = Make<TPanel>(&form, "Panel");
  panel->SetBounds(0, 0, 200, 100);
  auto* label = Make<TLabel>(panel, "Label");
  label->SetBounds(10, 10, 50, 20);
  ASSERT_TRUE(ShowActive(form));
  const TPoint overLabel = Point(15, 15);
  const TPoint overPanel = Point(150, 50);

  // Pairs each cursor with the Qt shape it must show. Qt names the diagonals by slash direction:
  // NESW is SizeBDiagCursor and NWSE is SizeFDiagCursor. The last row, a bare 7, must fall back to
  // the arrow.
  const std::pair<TCursor, Qt::CursorShape> shapes[] = {
      {crArrow, Qt::ArrowCursor},
      {crCross, Qt::CrossCursor},
      {crIBeam, Qt::IBeamCursor},
      {crSizeNESW, Qt::SizeBDiagCursor},
      {crSizeNS, Qt::SizeVerCursor},
      {crSizeNWSE, Qt::SizeFDiagCursor},
      {crSizeWE, Qt::SizeHorCursor},
      {crUpArrow, Qt::UpArrowCursor},
      {crHourGlass, Qt::WaitCursor},
      {crNo, Qt::ForbiddenCursor},
      {crHSplit, Qt::SplitHCursor},
      {crVSplit, Qt::SplitVCursor},
      {crAppStart, Qt::BusyCursor},
      {crHelp, Qt::WhatsThisCursor},
      {crHandPoint, Qt::PointingHandCursor},
      {crSizeAll, Qt::SizeAllCursor},
      {crNone, Qt::BlankCursor},
      {7, Qt::ArrowCursor},
  };
  for (const auto& [cursor, shape] : shapes) {
    label->SetCursor(cursor);
    // The shape is asked of the panel at a point over the label.
    EXPECT_EQ(CursorShapeAt(*panel, overLabel), shape) << cursor;
  }
  EXPECT_EQ(CursorShapeAt(*panel, overPanel), Qt::ArrowCursor) << "the panel's own";
  form.SetCursor(crCross);
  EXPECT_EQ(CursorShapeAt(*panel, overPanel), Qt::CrossCursor) << "the form's, as the panel asks for none";
  // crDefault passes the choice up: from the label to the panel, which has none set, and on to the
  // form's cross.
  label->SetCursor(crDefault);
  EXPECT_EQ(CursorShapeAt(*panel, overLabel), Qt::CrossCursor);
  panel->SetCursor(crHandPoint);
  EXPECT_EQ(CursorShapeAt(*panel, overPanel), Qt::PointingHandCursor) << "taken at once under the pointer";
}

TEST(ParentProperties, AControlFollowsItsParentUntilItSetsItsOwn)
{
  TForm form(nullptr);
  auto* panel = Make<TPanel>(&form, "Panel");
  auto* label = Make<TLabel>(panel, "Label");
  form.Font()->SetName("Arial");
  form.SetColor(clYellow);
  EXPECT_EQ(label->Font()->Name(), "Arial") << "through the panel";
  // A panel does not start out following its parent's colour, so the form's yellow stops here. The
  // label follows the panel and not the form.
  EXPECT_EQ(panel->Color(), clBtnFace) << "a panel has its own colour";
  EXPECT_EQ(label->Color(), clBtnFace) << "its parent's";

  // Takes the parent's colour at once and hands it on to the label, which still follows.
  panel->SetParentColor(true);
  EXPECT_EQ(panel->Color(), clYellow);
  EXPECT_EQ(label->Color(), clYellow);
  form.SetColor(clAqua);
  EXPECT_EQ(label->Color(), clAqua);
  // Setting a colour ends the following, so the form's next change passes the label by.
  label->SetColor(clRed);
  EXPECT_FALSE(label->ParentColor());
  form.SetColor(clLime);
  EXPECT_EQ(label->Color(), clRed);

  // Changing the size alone detaches the whole font: the name stays Arial when the form turns to
  // Verdana.
  label->Font()->SetSize(20);
  EXPECT_FALSE(label->ParentFont());
  form.Font()->SetName("Verdana");
  EXPECT_EQ(label->Font()->Name(), "Arial");
  label->SetParentFont(true);
  EXPECT_EQ(label->Font()->Name(), "Verdana");
  // Following again takes over the parent's entire font, so the size of 20 set above is gone.
  EXPECT_EQ(label->Font()->Size(), 8);

  // Built by hand, since Make sets the parent at once and the font has to come first here.
  auto* newcomer = new TLabel(&form);
  newcomer->Font()->SetName("Tahoma");
  newcomer->SetParent(panel);
  EXPECT_EQ(newcomer->Font()->Name(), "Tahoma") << "a font set before the parent stays";
  // No colour was set, so it follows the panel, which in turn follows the form.
  EXPECT_EQ(newcomer->Color(), clLime);
}

TEST(ParentProperties, RightToLeftReachesTheNativeWidgetsAndTheLabelsText)
{
  TForm form(nullptr);
  auto* panel = Make<TPanel>(&form, "Panel");
  auto* button = Make<TButton>(panel, "Button");
  auto* label = Make<TLabel>(panel, "Label");
  // Creates the native widgets first, so the change of direction has to reach widgets that exist
  // already.
  form.HandleNeeded();
  panel->SetBiDiMode(bdRightToLeft);
  EXPECT_EQ(button->BiDiMode(), bdRightToLeft);
  EXPECT_EQ(button->Native()->Window()->layoutDirection(), Qt::RightToLeft);
  EXPECT_EQ(panel->Native()->Window()->layoutDirection(), Qt::RightToLeft);
  EXPECT_TRUE(label->UseRightToLeftAlignment());
  button->SetBiDiMode(bdLeftToRight);
  EXPECT_EQ(button->Native()->Window()->layoutDirection(), Qt::LeftToRight) << "its own, inside a right to left panel";
  panel->SetBiDiMode(bdRightToLeftReadingOnly);
  EXPECT_FALSE(label->UseRightToLeftAlignment()) << "reading only keeps the sides";
  // The button has had its own mode since the line above, so the panel's second change does not
  // reach it.
  EXPECT_EQ(button->BiDiMode(), bdLeftToRight);
}

// Writes down the mouse events of the controls.
struct MouseLog {
  void Down(TObject* sender, TMouseButton button, TShiftState shift, int x, int y)
  {
    Add(sender, "down", button, shift, x, y);
  }
  void Up(TObject* sender, TMouseButton button, TShiftState shift, int x, int y)
  {
    Add(sender, "up", button, shift, x, y);
  }
  // A move has no button of its own; the mbLeft is a filler that Add leaves out of the text.
  void Move(TObject* sender, TShiftState shift, int x, int y) { Add(sender, "move", mbLeft, shift, x, y); }
  void Click(TObject* sender) { events.push_back(static_cast<TComponent*>(sender)->Name() + " click"); }
  void DblClick(TObject* sender) { events.push_back(static_cast<TComponent*>(sender)->Name() + " double"); }
  // Writes the control, the action, the button that changed, then what the shift state holds, then
  // the position. "Label down right +right 5,2" is a right press with the right button reported as
  // held.
  void Add(TObject* sender, const char* what, TMouseButton button, TShiftState shift, int x, int y)
  {
    std::string event = static_cast<TComponent*>(sender)->Name() + " " + what;
    // Compared as a std::string, because == on two character pointers would compare addresses.
    if (std::string(what) != "move")
      event += button == mbLeft ? " left" : button == mbRight ? " right" : " middle";
    if (shift.Contains(ssDouble))
      event += " double";
    if (shift.Contains(ssRight))
      event += " +right";
    events.push_back(event + " " + std::to_string(x) + "," + std::to_string(y));
  }
  std::vector<std::string> events;
};

void SendMouse(QWidget* widget, QEvent::Type type, Qt::MouseButton button, QPoint at)
{
  // Follows Qt's rule for the buttons held: a press includes its own button, a release no longer
  // does. That is why "+right" is expected with the down and not with the up.
  const Qt::MouseButtons buttons =
      type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick ? Qt::MouseButtons(button) : Qt::NoButton;
  QMouseEvent event(type, at, widget->mapToGlobal(at), button, buttons, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

TEST(MouseEvents, EveryButtonDoubleClicksAndMovesReachTheControlUnderThePointer)
{
  MouseLog log;
  TForm form(nullptr);
  auto* panel = Make<TPanel>(&form, "Panel");
  panel->SetBounds(0, 0, 200, 100);
  auto* label = Make<TLabel>(panel, "Label");
  label->SetBounds(10, 10, 50, 20);
  // The list's type is spelled out because the two pointers differ in type and nothing common
  // could be deduced from them.
  for (TControl* control : std::initializer_list<TControl*>{panel, label}) {
    control->OnMouseDown = TMouseEvent(&log, &MouseLog::Down);
    control->OnMouseUp = TMouseEvent(&log, &MouseLog::Up);
    control->OnMouseMove = TMouseMoveEvent(&log, &MouseLog::Move);
    control->OnClick = TNotifyEvent(&log, &MouseLog::Click);
    control->OnDblClick = TNotifyEvent(&log, &MouseLog::DblClick);
  }
  form.Show();
  QWidget* client = panel->Native()->Client();
  SendMouse(client, QEvent::MouseMove, Qt::NoButton, QPoint(100, 50));
  // The label starts at 10, 10, so 15, 12 on the panel must arrive as 5, 2 on the label.
  SendMouse(client, QEvent::MouseMove, Qt::NoButton, QPoint(15, 12));
  SendMouse(client, QEvent::MouseButtonPress, Qt::RightButton, QPoint(15, 12));
  SendMouse(client, QEvent::MouseButtonRelease, Qt::RightButton, QPoint(15, 12));
  SendMouse(client, QEvent::MouseButtonPress, Qt::MiddleButton, QPoint(100, 50));
  SendMouse(client, QEvent::MouseButtonRelease, Qt::MiddleButton, QPoint(100, 50));
  // Qt's sequence for a double click: the second press arrives as a double-click event, not as
  // another press.
  for (QEvent::Type type :
      {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease})
    SendMouse(client, type, Qt::LeftButton, QPoint(100, 50));
  // Right and middle buttons give down and up but no click. The first left click ends with
  // "click"; the second gives "double", then a down marked as double, and no further click.
  EXPECT_THAT(log.events,
      ElementsAre("Panel move 100,50", "Label move 5,2", "Label down right +right 5,2", "Label up right 5,2",
          "Panel down middle 100,50", "Panel up middle 100,50", "Panel down left 100,50", "Panel up left 100,50",
          "Panel click", "Panel double", "Panel down left double 100,50", "Panel up left 100,50"));
}

// Over the program's windows the cursor is where Qt's mouse events put it:
// asking the window system instead is a round trip, which waits while the
// server is busy. Once the pointer has left, the window system is asked.
TEST(MouseEvents, TheCursorIsWhereTheLastMoveOrEnterPutItUntilALeave)
{
  TForm form(nullptr);
  form.Show();
  QWidget* client = form.Native()->Client();
  // Puts the system's cursor away from the positions sent below, so that the two sources can be
  // told apart.
  QCursor::setPos(3, 4);
  // Read back instead of being taken for 3, 4, so the last check compares with what the system
  // really reports.
  const QPoint system = QCursor::pos();
  const auto cursor = [] {
    TPoint at;
    GetCursorPos(&at);
    return QPoint(at.X, at.Y);
  };

  SendMouse(client, QEvent::MouseMove, Qt::NoButton, QPoint(40, 30));
  EXPECT_EQ(cursor(), client->mapToGlobal(QPoint(40, 30)));
  // An enter without a move must update the position too.
  QEnterEvent enter(QPointF(7, 9), QPointF(7, 9), client->mapToGlobal(QPointF(7, 9)));
  QApplication::sendEvent(client, &enter);
  EXPECT_EQ(cursor(), client->mapToGlobal(QPoint(7, 9)));
  // After the leave, 7, 9 no longer counts and the answer is the system's again.
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(client, &leave);
  EXPECT_EQ(cursor(), system);
}

} // namespace
