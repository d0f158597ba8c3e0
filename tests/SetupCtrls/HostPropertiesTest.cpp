// Each property and event the board image, the highlight and the radio panel
// publish, set by a host form's stored definition, and what it does on
// screen.

#include "SetupCtrls/SetupCtrls.h"

#include "support/ControlInput.h"
#include "vcl/StdCtrls.h"
#include "vcl/Streaming.h"

#include <QMouseEvent>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A host form read from `components` (its own properties first, then its
// components), whose handlers write down what happens.
class THost {
public:
  // The handlers are published first because the reader binds entries such as OnEnter = Entered to
  // them by name. The given text continues the form's own lines, so it must start with properties
  // of the form, if it has some, and end with a newline.
  explicit THost(const std::string& components) : form(std::make_unique<TForm>(nullptr))
  {
    form->PublishMethod<void(TObject*)>("Entered", this, &THost::Entered);
    form->PublishMethod<void(TObject*)>("Exited", this, &THost::Exited);
    form->PublishMethod<void(TObject*)>("Chosen", this, &THost::Chosen);
    form->PublishMethod<void(TObject*)>("DoubleClicked", this, &THost::DoubleClicked);
    form->PublishMethod<void(TObject*, TMouseButton, TShiftState, int, int)>("Pressed", this, &THost::Pressed);
    form->PublishMethod<void(TObject*, TShiftState, int, int)>("Moved", this, &THost::Moved);
    ReadComponentText(form.get(),
        "object Host: TForm\n  Left = 100\n  Top = 100\n  Width = 640\n  Height = 480\n" + components + "end\n");
  }
  ~THost()
  {
    // Runs before the form is destroyed, as a destructor's body comes before its members. A
    // tooltip belongs to the whole application, so one left open could be seen by the next case.
    CloseMenus();
    QToolTip::hideText();
  }

  template <typename T>
  T* Find(const char* name) const
  {
    // Null if the name is missing or belongs to another class. The cases use the result unchecked
    // for the most part, so the names must match their definition.
    return dynamic_cast<T*>(form->FindComponent(name));
  }
  TBoardImage* Board() const { return Find<TBoardImage>("Board"); }
  TRadioPanel* Panel() const { return Find<TRadioPanel>("Panel"); }
  // The middle of the highlight Spot, in its board's client area.
  TPoint SpotCentre() const
  {
    const auto* spot = Find<TBoardHighlight>("Spot");
    // Spot at 100, 50 with a size of 60 by 40 gives 130, 70. The point is in the board's
    // coordinates because the cases send their input to the board.
    return Point(spot->Left() + spot->Width() / 2, spot->Top() + spot->Height() / 2);
  }
  // What happened since the last call, joined.
  std::string Events()
  {
    std::string joined;
    for (const std::string& event : events_)
      joined += (joined.empty() ? "" : " | ") + event;
    // Cleared after joining, so a later call tells just what happened in between and gives an
    // empty string if nothing did.
    events_.clear();
    return joined;
  }

  std::unique_ptr<TForm> form;

private:
  void Add(TObject* sender, const std::string& what)
  {
    // An unchecked cast: the sender has to be a component, as the controls in these definitions
    // are.
    events_.push_back(static_cast<TComponent*>(sender)->Name() + " " + what);
  }
  void Entered(TObject* sender) { Add(sender, "entered"); }
  void Exited(TObject* sender) { Add(sender, "exited"); }
  void Chosen(TObject* sender) { Add(sender, "chosen"); }
  void DoubleClicked(TObject* sender) { Add(sender, "double-clicked"); }
  void Pressed(TObject* sender, TMouseButton button, TShiftState shift, int x, int y)
  {
    // A button that is neither right nor left is written as middle. The second press of a double
    // click carries ssDouble and is marked, so it reads differently from a plain press.
    const std::string which = button == mbRight ? "right" : button == mbLeft ? "left" : "middle";
    Add(sender,
        which + (shift.Contains(ssDouble) ? " double" : "") + " pressed at " + std::to_string(x) + "," +
            std::to_string(y));
  }
  void Moved(TObject* sender, TShiftState, int x, int y)
  {
    Add(sender, "moved to " + std::to_string(x) + "," + std::to_string(y));
  }
  std::vector<std::string> events_;
};

// The menu the keyboard opened where the focus is: its items, and whether it
// opened at the top left of the control; then its first item chosen.
std::string MenuByKey(THost& host, TWinControl& control, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
  // Keys go to the active window. If activation fails, the returned text differs from the expected
  // one and shows why in the failure message.
  if (!ShowActive(*host.form))
    return "not active";
  control.SetFocus();
  PressKey(key, modifiers);
  std::string shown;
  for (const std::string& item : OpenMenuItems())
    shown += item + "; ";
  // A menu opened by key has no pointer position to use, so it is expected at the control's client
  // corner. Both points are compared in screen coordinates.
  shown += OpenMenuAt() == control.ClientToScreen(Point(0, 0)) ? "at the control" : "elsewhere";
  // Guards front() when no menu opened. Choosing the item runs its handler, which adds Zoom1
  // chosen to the events returned below.
  if (!OpenMenuItems().empty())
    ChooseMenuItem(OpenMenuItems().front());
  return shown + " | " + host.Events();
}

std::string RightClickMenu(THost& host, TWinControl& control, TPoint at)
{
  host.form->Show();
  // The point is in the client area of the given control. For the highlight's case the control is
  // the board and the point lies on Spot, so the menu shown is the board's own. The menu is left
  // open here, and the host's destructor closes it.
  RightClickAt(control, at);
  std::string shown;
  for (const std::string& item : OpenMenuItems())
    shown += item + "; ";
  return shown + (OpenMenuAt() == control.ClientToScreen(at) ? "at the pointer" : "elsewhere");
}

std::string Tooltip(THost& host, TWinControl& control, TPoint at)
{
  host.form->Show();
  // An empty string means that no tooltip appeared. Of a hint like 'The card|Its long hint' the
  // part before the bar is expected. Over a highlight that shows no hint of its own, the board's
  // hint is expected instead.
  return TooltipAt(control, at);
}

Qt::CursorShape Shape(THost& host, TWinControl& control, TPoint at)
{
  host.form->Show();
  // Takes the cursor at a point, not of a control, so a highlight is asked about through its
  // board.
  return CursorShapeAt(control, at);
}

void SendMouse(QWidget* widget, QEvent::Type type, Qt::MouseButton button, QPoint at)
{
  // The button is passed both as the one that caused the event and as the one held down; with
  // Qt::NoButton it is a plain move. sendEvent returns after the event is handled, so the log is
  // complete by then.
  QMouseEvent event(type, at, widget->mapToGlobal(at), button, Qt::MouseButtons(button), Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

// Moves to a point of the control's client area, presses the right button
// there and double-clicks it.
std::string Mouse(THost& host, TWinControl& control, QPoint at)
{
  host.form->Show();
  // The events go to the board's or panel's client widget, and a highlight gets them through its
  // board. With Spot at 100, 50 the point 110, 55 is reported by Spot as 10, 5.
  QWidget* client = control.Native()->Client();
  SendMouse(client, QEvent::MouseMove, Qt::NoButton, at);
  SendMouse(client, QEvent::MouseButtonPress, Qt::RightButton, at);
  // Sent without a left press before it. The control reports the double click first and then a
  // press marked as double, which is the order the expected texts have.
  SendMouse(client, QEvent::MouseButtonDblClick, Qt::LeftButton, at);
  return host.Events();
}

// The panel's colour as painted, at a point inside its bevels.
TColor PaintedColour(TRadioPanel& panel)
{
  // Paints afresh each time, so a colour changed since the last call is seen.
  panel.PaintWindow();
  return panel.BackBuffer()->Canvas()->Pixel(3, 3);
}

std::string FontOf(const TControl& control)
{
  // Gives texts such as 'Arial -15', name and height together, so that a font which passes on just
  // one of them shows up.
  return control.Font()->Name() + " " + std::to_string(control.Font()->Height());
}

const char* Direction(const TWinControl& control)
{
  // Asks the Qt widget and not the BiDiMode property, so it shows that the setting has reached the
  // screen.
  return control.Native()->Window()->layoutDirection() == Qt::RightToLeft ? "right to left" : "left to right";
}

// A board without picture, still where the definition puts it, holding the
// highlight Spot; `board` and `spot` add properties to each.
std::string BoardWith(const std::string& board, const std::string& spot = "")
{
  // The extra text for each object goes where its properties are still being listed: `board`
  // before Spot begins, `spot` at its end. CreatePopup is off so that the mouse does not open a
  // popup; a case that wants one sets it again in `spot`, and the later line wins. CenterOnForm is
  // off because a paint would otherwise move the board.
  return "  object Board: TBoardImage\n    Left = 20\n    Top = 20\n    Width = 300\n    Height = 200\n"
         "    CenterOnForm = False\n    AutoSize = False\n" +
      board +
      "    object Spot: TBoardHighlight\n      Left = 100\n      Top = 50\n      Width = 60\n      Height = 40\n"
      "      CreatePopup = False\n" +
      spot + "    end\n  end\n";
}

// A shown radio panel; `panel` adds properties, `inside` components.
std::string PanelWith(const std::string& panel, const std::string& inside = "", const std::string& name = "Panel")
{
  // `panel` must come before `inside`, as an object's properties stand before its components.
  // Panels made here with different names share one position, so the cases that use two of them
  // look at fonts or layout directions and not at a point on the screen.
  return "  object " + name +
      ": TRadioPanel\n    Left = 340\n    Top = 20\n    Width = 194\n    Height = 100\n    Visible = True\n" + panel +
      inside + "  end\n";
}

// Zoom has a handler, so choosing it can be seen in the events. Grid is ticked to show that the
// state comes through, listed as '[x] Grid'. The string must stand before the table below, which
// is built from it when the program starts.
const std::string ZoomMenu = "  object ZoomMenu: TPopupMenu\n    object Zoom1: TMenuItem\n      Caption = '&Zoom'\n"
                             "      OnClick = Chosen\n    end\n    object Grid1: TMenuItem\n      Caption = 'Grid'\n"
                             "      Checked = True\n    end\n  end\n";

// One row of the table. The property and the component are labels for the failure message and are
// not looked up. The definition makes the host, and the effect works on it and puts what it saw
// into one string, which must equal the expected one exactly.
struct HostCase {
  const char* property;
  const char* component;
  std::string definition;
  std::string (*effect)(THost& host);
  std::string expected;
};

const HostCase Cases[] = {
    {"OnEnter, OnExit", "TRadioPanel",
        PanelWith("    TabStop = True\n    OnEnter = Entered\n    OnExit = Exited\n") +
            "  object Panel2: TRadioPanel\n    Left = 340\n    Top = 200\n    Visible = True\n    TabStop = True\n"
            "    OnEnter = Entered\n  end\n",
        [](THost& host) {
          // Entering and leaving are seen in an active window. Activation gives the focus to Panel
          // first, and SetFocus then moves it to Panel2, hence entered, exited, entered.
          if (!ShowActive(*host.form))
            return std::string("not active");
          host.Find<TRadioPanel>("Panel2")->SetFocus();
          return host.Events();
        },
        "Panel entered | Panel exited | Panel2 entered"},
    {"OnEnter (its popup's focus)", "TRadioPanel",
        BoardWith("", "      RadioPanel = Panel\n      Title = 'Spot'\n      CreatePopup = True\n") +
            "  object Panel: TRadioPanel\n    Width = 194\n    Height = 9\n    OnEnter = Entered\n"
            "    OnExit = Exited\n  end\n",
        [](THost& host) {
          // Each stage returns its own text, so a failure tells which window did not become
          // active.
          if (!ShowActive(*host.form))
            return std::string("host not active");
          auto* spot = host.Find<TBoardHighlight>("Spot");
          // Stands for the mouse coming over Spot, which opens the popup that holds Panel. The
          // popup becomes active some time later, so the next lines wait for it.
          spot->Perform(CM_MOUSEENTER, 0, 0);
          if (spot->Popup() == nullptr || !QTest::qWaitFor([spot] { return spot->Popup()->Active(); }))
            return std::string("popup not active");
          // Empties the log before the windows are switched, so that the first entry is not
          // counted again below.
          const std::string shown = host.Events();
          // Goes to the host and back to the popup. Nothing is expected in the log for this:
          // regaining the window is not a new entry, and leaving it is not an exit, though OnExit
          // is bound.
          if (!ShowActive(*host.form) || !ShowActive(*spot->Popup()))
            return std::string("not activated again");
          return shown + " | again: " + host.Events();
        },
        "Panel entered | again: "},
    {"PopupMenu (Menu key)", "TBoardImage", BoardWith("    PopupMenu = ZoomMenu\n") + ZoomMenu,
        [](THost& host) { return MenuByKey(host, *host.Board(), Qt::Key_Menu, Qt::NoModifier); },
        "&Zoom; [x] Grid; at the control | Zoom1 chosen"},
    {"PopupMenu (Shift+F10)", "TRadioPanel", PanelWith("    PopupMenu = ZoomMenu\n") + ZoomMenu,
        [](THost& host) { return MenuByKey(host, *host.Panel(), Qt::Key_F10, Qt::ShiftModifier); },
        "&Zoom; [x] Grid; at the control | Zoom1 chosen"},
    {"PopupMenu (its board's)", "TBoardHighlight", BoardWith("    PopupMenu = ZoomMenu\n") + ZoomMenu,
        [](THost& host) { return RightClickMenu(host, *host.Board(), host.SpotCentre()); },
        "&Zoom; [x] Grid; at the pointer"},
    {"Hint, ShowHint", "TBoardImage", BoardWith("    Hint = 'The card|Its long hint'\n    ShowHint = True\n"),
        [](THost& host) { return Tooltip(host, *host.Board(), Point(10, 10)); }, "The card"},
    {"Hint, ShowHint", "TBoardHighlight", BoardWith("", "      Hint = 'Jumper J1'\n      ShowHint = True\n"),
        [](THost& host) { return Tooltip(host, *host.Board(), host.SpotCentre()); }, "Jumper J1"},
    {"ParentShowHint", "TBoardHighlight",
        BoardWith("    Hint = 'The card'\n    ShowHint = True\n", "      Hint = 'Jumper J1'\n"),
        [](THost& host) { return Tooltip(host, *host.Board(), host.SpotCentre()); }, "Jumper J1"},
    {"ParentShowHint = False", "TBoardHighlight",
        BoardWith(
            "    Hint = 'The card'\n    ShowHint = True\n", "      Hint = 'Jumper J1'\n      ParentShowHint = False\n"),
        [](THost& host) { return Tooltip(host, *host.Board(), host.SpotCentre()); }, "The card"},
    {"ParentShowHint", "TBoardImage", "  ShowHint = True\n" + BoardWith("    Hint = 'The card'\n"),
        [](THost& host) { return Tooltip(host, *host.Board(), Point(10, 10)); }, "The card"},
    {"Hint, ShowHint", "TRadioPanel", PanelWith("    Hint = 'Jumper settings'\n    ShowHint = True\n"),
        [](THost& host) { return Tooltip(host, *host.Panel(), Point(10, 10)); }, "Jumper settings"},
    {"ParentShowHint = False", "TRadioPanel",
        "  ShowHint = True\n" + PanelWith("    Hint = 'Jumper settings'\n    ParentShowHint = False\n"),
        [](THost& host) { return Tooltip(host, *host.Panel(), Point(10, 10)); }, ""},
    {"Cursor", "TBoardImage", BoardWith("    Cursor = crCross\n"),
        [](THost& host) { return std::to_string(Shape(host, *host.Board(), Point(10, 10))); },
        std::to_string(Qt::CrossCursor)},
    {"Cursor", "TBoardHighlight", BoardWith("", "      Cursor = crHandPoint\n"),
        [](THost& host) {
          // Two readings, over Spot and on the board beside it. The second one shows that the hand
          // stays within the highlight and does not spread over the board.
          return std::to_string(Shape(host, *host.Board(), host.SpotCentre())) + " " +
              std::to_string(Shape(host, *host.Board(), Point(10, 10)));
        },
        std::to_string(Qt::PointingHandCursor) + " " + std::to_string(Qt::ArrowCursor)},
    {"Cursor", "TRadioPanel", PanelWith("    Cursor = crHelp\n"),
        [](THost& host) { return std::to_string(Shape(host, *host.Panel(), Point(10, 10))); },
        std::to_string(Qt::WhatsThisCursor)},
    {"ParentFont", "TRadioPanel",
        "  Font.Name = 'Arial'\n  Font.Height = -15\n" +
            PanelWith("", "    object Inner: TLabel\n      Caption = 'Inner'\n    end\n") +
            PanelWith("    ParentFont = False\n", "", "Own"),
        [](THost& host) {
          // Read before the form's font changes. Panel takes Arial -15 from the form and Inner
          // takes it from Panel, while Own has ParentFont off and keeps the default font.
          const std::string read = FontOf(*host.Panel()) + ", " + FontOf(*host.Find<TLabel>("Inner")) + ", " +
              FontOf(*host.Find<TRadioPanel>("Own"));
          // Changes the name alone. Inner must become Verdana and keep the height -15, so the
          // change has to travel from the form through Panel; Own must not move.
          host.form->Font()->SetName("Verdana");
          return read + "; after a change " + FontOf(*host.Find<TLabel>("Inner")) + ", " +
              FontOf(*host.Find<TRadioPanel>("Own"));
        },
        "Arial -15, Arial -15, MS Sans Serif -11; after a change Verdana -15, MS Sans Serif -11"},
    {"ParentColor", "TRadioPanel", "  Color = clYellow\n" + PanelWith("    Color = clRed\n    ParentColor = True\n"),
        [](THost& host) {
          // The definition sets the panel red and then turns ParentColor on, which comes later and
          // wins, so the form's yellow is expected here.
          const TColor read = PaintedColour(*host.Panel());
          host.form->SetColor(clAqua);
          // One digit for each check: the colour as read, then the colour after the form turned
          // aqua. 11 means both held, and 10 would mean that the panel stopped following its
          // parent.
          return std::to_string(read == clYellow) + std::to_string(PaintedColour(*host.Panel()) == clAqua);
        },
        "11"},
    {"Color (its own, not the parent's)", "TRadioPanel", "  Color = clYellow\n" + PanelWith("    Color = clRed\n"),
        [](THost& host) { return std::to_string(PaintedColour(*host.Panel()) == clRed); }, "1"},
    {"BiDiMode", "TRadioPanel",
        PanelWith("    BiDiMode = bdRightToLeft\n", "    object Inner: TMemo\n    end\n") + PanelWith("", "", "Plain"),
        [](THost& host) {
          // The form is shown first so that the widgets whose direction is asked for exist.
          host.form->Show();
          // Inner sets nothing itself and takes the direction from Panel. Plain stands outside
          // Panel and follows the form, which stays left to right.
          return std::string(Direction(*host.Panel())) + ", " + Direction(*host.Find<TMemo>("Inner")) + ", " +
              Direction(*host.Find<TRadioPanel>("Plain"));
        },
        "right to left, right to left, left to right"},
    {"ParentBiDiMode", "TRadioPanel",
        "  BiDiMode = bdRightToLeft\n" + PanelWith("") + PanelWith("    ParentBiDiMode = False\n", "", "Own"),
        [](THost& host) {
          host.form->Show();
          // Here the form is the one set right to left: Panel follows it, while Own, with
          // ParentBiDiMode off, keeps left to right.
          return std::string(Direction(*host.Panel())) + ", " + Direction(*host.Find<TRadioPanel>("Own"));
        },
        "right to left, left to right"},
    {"FullRepaint", "TRadioPanel", PanelWith("    FullRepaint = False\n"),
        [](THost& host) {
          host.form->Show();
          // With WA_StaticContents set, Qt repaints just the newly uncovered part when a widget
          // grows. FullRepaint = False must set it and turning FullRepaint on must clear it, which
          // gives 10.
          const bool repaintsUncovered = host.Panel()->Native()->Client()->testAttribute(Qt::WA_StaticContents);
          host.Panel()->SetFullRepaint(true);
          return std::to_string(repaintsUncovered) +
              std::to_string(host.Panel()->Native()->Client()->testAttribute(Qt::WA_StaticContents));
        },
        "10"},
    {"Ctl3D, ParentCtl3D, HelpContext (kept)", "TRadioPanel",
        PanelWith("    Ctl3D = False\n    ParentCtl3D = False\n    HelpContext = 12\n"),
        [](THost& host) {
          const TRadioPanel& panel = *host.Panel();
          // Joined without separators: 0 for Ctl3D, 0 for ParentCtl3D and 12 for HelpContext make
          // 0012.
          return std::to_string(panel.Ctl3D()) + std::to_string(panel.ParentCtl3D()) +
              std::to_string(panel.HelpContext());
        },
        "0012"},
    {"HelpContext (kept)", "TBoardImage, TBoardHighlight",
        BoardWith("    HelpContext = 7\n", "      HelpContext = 8\n"),
        [](THost& host) {
          // The board's 7 and Spot's 8 make 78; different numbers show that each control keeps its
          // own.
          return std::to_string(host.Board()->HelpContext()) +
              std::to_string(host.Find<TBoardHighlight>("Spot")->HelpContext());
        },
        "78"},
    {"OnMouseMove, OnMouseDown, OnDblClick", "TBoardImage",
        BoardWith("    OnMouseMove = Moved\n    OnMouseDown = Pressed\n    OnDblClick = DoubleClicked\n"),
        [](THost& host) { return Mouse(host, *host.Board(), QPoint(10, 12)); },
        "Board moved to 10,12 | Board right pressed at 10,12 | Board double-clicked | Board left double pressed at "
        "10,12"},
    {"OnMouseMove, OnMouseDown", "TBoardHighlight",
        BoardWith("", "      OnMouseMove = Moved\n      OnMouseDown = Pressed\n"),
        [](THost& host) { return Mouse(host, *host.Board(), QPoint(110, 55)); },
        "Spot moved to 10,5 | Spot right pressed at 10,5 | Spot left double pressed at 10,5"},
    {"OnMouseMove, OnMouseDown, OnDblClick", "TRadioPanel",
        PanelWith("    OnMouseMove = Moved\n    OnMouseDown = Pressed\n    OnDblClick = DoubleClicked\n"),
        [](THost& host) { return Mouse(host, *host.Panel(), QPoint(3, 4)); },
        "Panel moved to 3,4 | Panel right pressed at 3,4 | Panel double-clicked | Panel left double pressed at 3,4"},
};

class HostProperties : public ::testing::Test {
protected:
  static void SetUpTestSuite()
  {
    // The list holds pointers because an initialiser list cannot hold references. The reader needs
    // the classes registered before the first host is read.
    for (const TClassInfo* info :
        {&TForm::StaticClassInfo(), &TBoardImage::StaticClassInfo(), &TBoardHighlight::StaticClassInfo(),
            &TRadioPanel::StaticClassInfo(), &TPopupMenu::StaticClassInfo(), &TMenuItem::StaticClassInfo()})
      RegisterClass(*info);
  }
};

TEST_F(HostProperties, EachPublishedPropertyReadFromAHostDefinitionShowsItsEffect)
{
  for (const HostCase& c : Cases) {
    // The rows run in one test, so the trace is what names the failing one.
    SCOPED_TRACE(std::string(c.property) + " on " + c.component);
    // A new host for each row, so that no focus, menu, font or logged event is carried from one
    // row to the next.
    THost host(c.definition);
    EXPECT_EQ(c.effect(host), c.expected);
  }
}

} // namespace
