/*
 * Checks what a screen reader and a keyboard user get from the windows, through Qt's accessibility
 * tree and real key events. The first fixture shows the main form and asks for its board's
 * accessible node; the highlights are that node's children although they have no widgets of their
 * own. The keyboard fixture builds on it and makes the form the active window, since Qt sends keys
 * to the focused widget of that window. Focus has two levels here: Qt's focus is on the board's
 * widget, and the board itself remembers which highlight has it.
 */
#include "app/template.h"
#include "support/ControlInput.h"
#include "vcl/qt/Native.h"

#include <QAccessible>
#include <QImage>
#include <QPaintEvent>
#include <QRegion>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Name(QAccessibleInterface* node)
{
  return node->text(QAccessible::Name).toStdString();
}

std::string Description(QAccessibleInterface* node)
{
  return node->text(QAccessible::Description).toStdString();
}

// Both connector highlights carry this one explanation, so they can be told apart by their
// numbered names only.
const std::string ConnectorsText = "The connectors consist of a female DB25, a screw terminal, and two post pairs.";
const std::string FactoryText = "These jumpers are for factory use only.";

// A snapshot of the children at the moment of the call. The nodes belong to Qt and must not be
// deleted or used after their control is freed.
std::vector<QAccessibleInterface*> ChildrenOf(QAccessibleInterface* node)
{
  std::vector<QAccessibleInterface*> children;
  for (int i = 0; i < node->childCount(); ++i)
    children.push_back(node->child(i));
  return children;
}

// Depth first, as a screen reader walks a window.
QAccessibleInterface* Find(QAccessibleInterface* node, const std::string& name, QAccessible::Role role)
{
  // Tests the node itself before its children. The role is needed as well as the name, because a
  // highlight and the popup it opens share the same name, one as a button and the other as a
  // window.
  if (Name(node) == name && node->role() == role)
    return node;
  for (QAccessibleInterface* child : ChildrenOf(node))
    if (QAccessibleInterface* found = Find(child, name, role))
      return found;
  return nullptr;
}

QAccessibleInterface* Window(TWinControl* control)
{
  // There is no widget to ask about until the handle exists. For the board this gives the node of
  // the board's own widget, not that of the form around it.
  control->HandleNeeded();
  return QAccessible::queryAccessibleInterface(control->Native()->Window());
}

// The main form as the application's main form, shown with its board painted.
class AccessibilityTest : public ::testing::Test {
protected:
  AccessibilityTest()
  {
    // The form is shown and the board painted before the node is fetched, so the tests start from
    // a board as the user sees it. The node is not valid once the form is deleted.
    Application->CreateForm(&form);
    form->Show();
    form->BoardImage1->PaintWindow();
    board = Window(form->BoardImage1);
  }
  ~AccessibilityTest() override { delete form; }

  TMainForm* form = nullptr;
  QAccessibleInterface* board = nullptr;
};

TEST_F(AccessibilityTest, HighlightsAreFocusableButtonsNamedAfterTheirPopupsWhereTheyAreDrawn)
{
  // The order matters: the children are compared with this list one by one.
  const std::vector<TBoardHighlight*> highlights{
      form->ConnectorHighlight0, form->ConnectorHighlight1, form->FilterHighlight};
  EXPECT_EQ(board->text(QAccessible::Name), "Photograph of the card");
  EXPECT_EQ(board->role(), QAccessible::Graphic);
  const std::vector<QAccessibleInterface*> children = ChildrenOf(board);
  ASSERT_EQ(children.size(), highlights.size());
  // Highlights that share a title are numbered, as in 1 of 2. A title used once stands alone.
  const std::vector<std::string> names{"Connectors, 1 of 2", "Connectors, 2 of 2", "Factory Use"};
  const std::vector<std::string> descriptions{ConnectorsText, ConnectorsText, FactoryText};
  for (std::size_t i = 0; i < children.size(); ++i) {
    QAccessibleInterface* child = children[i];
    const TBoardHighlight* highlight = highlights[i];
    EXPECT_EQ(Name(child), names[i]);
    EXPECT_EQ(Description(child), descriptions[i]);
    EXPECT_EQ(child->role(), QAccessible::Button);
    EXPECT_TRUE(child->state().focusable);
    EXPECT_FALSE(child->state().invisible);
    EXPECT_EQ(child->parent(), board);
    // Parent and index must lead back to the same child, as a reader moves through the tree in
    // both directions.
    EXPECT_EQ(board->indexOfChild(child), static_cast<int>(i));
    const QRect rect = child->rect();
    // Accessible rectangles are in screen coordinates, while a highlight's Left and Top count from
    // the board, so the board's corner is subtracted. The hit test below takes screen coordinates
    // and needs no such step.
    EXPECT_EQ(rect.topLeft() - board->rect().topLeft(), QPoint(highlight->Left(), highlight->Top())) << names[i];
    EXPECT_EQ(rect.size(), QSize(highlight->Width(), highlight->Height()));
    EXPECT_EQ(board->childAt(rect.center().x(), rect.center().y()), child);
  }
}

TEST_F(AccessibilityTest, PressingAHighlightOpensAndPinsItsPopupNamedByItsTitle)
{
  QAccessibleInterface* filter = Find(board, "Factory Use", QAccessible::Button);
  ASSERT_NE(filter, nullptr);
  QAccessibleActionInterface* actions = filter->actionInterface();
  ASSERT_NE(actions, nullptr);
  // Press is the sole action offered, so a reader has no other that would open the popup unpinned.
  EXPECT_EQ(actions->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});

  actions->doAction(QAccessibleActionInterface::pressAction());

  TPopupForm* popup = form->FilterHighlight->Popup();
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(popup->Visible());
  EXPECT_TRUE(form->FilterHighlight->Pinned());
  QAccessibleInterface* window = Window(popup);
  EXPECT_EQ(Name(window), "Factory Use");
  EXPECT_EQ(Description(window), FactoryText);
  EXPECT_EQ(window->role(), QAccessible::Window);
  for (const char* button : {"Previous", "Next", "Done"})
    EXPECT_NE(Find(window, button, QAccessible::Button), nullptr) << button;
}

TEST_F(AccessibilityTest, HiddenHighlightsAreInvisibleAndFreedOnesLeave)
{
  // A hidden highlight stays in the tree, marked invisible and not focusable, while a freed one
  // disappears from it.
  form->ConnectorHighlight1->Hide();
  QAccessibleInterface* hidden = Find(board, "Connectors, 2 of 2", QAccessible::Button);
  ASSERT_NE(hidden, nullptr);
  EXPECT_TRUE(hidden->state().invisible);
  EXPECT_FALSE(hidden->state().focusable);

  // The id is taken before the delete, because the node itself may not be touched afterwards.
  // Looking the id up later shows that Qt has dropped the node too.
  const QAccessible::Id freed = QAccessible::uniqueId(Find(board, "Factory Use", QAccessible::Button));
  delete form->FilterHighlight;
  std::vector<std::string> names;
  for (QAccessibleInterface* child : ChildrenOf(board))
    names.push_back(Name(child));
  // The hidden highlight still counts, so the other one is still 1 of 2.
  EXPECT_EQ(names, (std::vector<std::string>{"Connectors, 1 of 2", "Connectors, 2 of 2"}));
  EXPECT_EQ(QAccessible::accessibleInterface(freed), nullptr);
}

TEST_F(AccessibilityTest, WindowsAreNamedByTheirTitlesAndTheirPartsAreReached)
{
  // The help and support windows do not exist before the setup. They need not be shown for this,
  // as asking for a window's node creates its handle.
  form->SetSup->RunSetup();
  struct Case {
    TCustomForm* window;
    std::string title;
    std::string part;
    QAccessible::Role role;
  };
  const Case cases[] = {
      {form, "Setup", "QB-6120(A) Settings Program", QAccessible::StaticText},
      {form->SetSup->HelpForm(), "Instructions for Settings utility", "How to use this program",
          QAccessible::StaticText},
      {form->SetSup->TechForm(), "Technical Support", "Close", QAccessible::Button},
  };
  for (const Case& c : cases) {
    QAccessibleInterface* window = Window(c.window);
    EXPECT_EQ(Name(window), c.title);
    EXPECT_EQ(window->role(), QAccessible::Window) << c.title;
    EXPECT_NE(Find(window, c.part, c.role), nullptr) << c.title;
  }
}

// The main form as the active window, the keyboard focus on the board.
class KeyboardTest : public AccessibilityTest {
protected:
  // An ASSERT cannot be used in a constructor, so a window that fails to become active is noted
  // here and the test still runs.
  KeyboardTest() { EXPECT_TRUE(ShowActive(*form)); }

  std::string Focused() const
  {
    // Asks the board and not Qt, for which the focus stays on one widget while it moves from
    // highlight to highlight.
    const TGraphicControl* focused = form->BoardImage1->FocusedGraphic();
    return focused != nullptr ? focused->AccessibleName() : "none";
  }
  QWidget* Surface() const { return form->BoardImage1->Native()->Client(); }
  // Whether the board's window has the keyboard focus again, its focus on
  // the highlight.
  bool FocusBackOn(const TBoardHighlight* highlight) const
  {
    // The window system hands the focus back some time after the popup closes, so this runs the
    // event loop until both levels of focus are right or the wait times out.
    return QTest::qWaitFor(
        [&] { return QApplication::focusWidget() == Surface() && form->BoardImage1->FocusedGraphic() == highlight; });
  }
};

TEST_F(KeyboardTest, TabAndTheArrowsWalkTheHighlightsInTheOrderOfTheirMenu)
{
  ASSERT_EQ(QApplication::focusWidget(), Surface());
  struct Step {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    std::string focused;
  };
  // The first Tab enters at the first highlight, and the walk wraps at both ends: Tab from Factory
  // Use returns to the first, and Backtab from the first goes to the last. Right and Down go
  // forward, Left and Up go back.
  const Step steps[] = {
      {Qt::Key_Tab, Qt::NoModifier, "Connectors, 1 of 2"},
      {Qt::Key_Tab, Qt::NoModifier, "Connectors, 2 of 2"},
      {Qt::Key_Tab, Qt::NoModifier, "Factory Use"},
      {Qt::Key_Tab, Qt::NoModifier, "Connectors, 1 of 2"},
      {Qt::Key_Backtab, Qt::ShiftModifier, "Factory Use"},
      {Qt::Key_Right, Qt::NoModifier, "Connectors, 1 of 2"},
      {Qt::Key_Down, Qt::NoModifier, "Connectors, 2 of 2"},
      {Qt::Key_Up, Qt::NoModifier, "Connectors, 1 of 2"},
      {Qt::Key_Left, Qt::NoModifier, "Factory Use"},
  };
  for (const Step& step : steps) {
    PressKey(step.key, step.modifiers);
    EXPECT_EQ(Focused(), step.focused) << QKeySequence(step.key).toString().toStdString();
  }

  // The menu, not the order of creation, decides.
  TMenuItem* bar = form->MainMenu1->Items();
  TMenuItem* options = nullptr;
  for (int i = 0; i < bar->Count(); ++i)
    if (bar->Items(i)->Caption() == "&Options")
      options = bar->Items(i);
  ASSERT_NE(options, nullptr);
  // The last item of the menu is the one for Factory Use. Moved to the front, it must become the
  // first stop. It is removed before it is inserted, since an item can stand in one menu only.
  TMenuItem* factory = options->Items(options->Count() - 1);
  options->Remove(factory);
  options->Insert(0, factory);
  // Without this, Tab would go on from the highlight that has the focus and would not show which
  // one comes first.
  form->BoardImage1->SetFocusedGraphic(nullptr);
  PressKey(Qt::Key_Tab);
  EXPECT_EQ(Focused(), "Factory Use");
}

TEST_F(KeyboardTest, EnterAndSpaceOpenThePopupPinnedAndEscapeGivesTheFocusBack)
{
  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
    form->BoardImage1->SetFocusedGraphic(form->FilterHighlight);
    PressKey(key);
    TPopupForm* popup = form->FilterHighlight->Popup();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->Visible());
    EXPECT_TRUE(form->FilterHighlight->Pinned());
    // The popup becomes active through the event loop, so the focus is waited for. Escape sent any
    // earlier could still go to the board.
    ASSERT_TRUE(QTest::qWaitFor([&] {
      return QApplication::focusWidget() != nullptr &&
          QApplication::focusWidget()->window() == popup->Native()->Window();
    })) << (QApplication::activeWindow() ? QApplication::activeWindow()->windowTitle().toStdString() : "none");
    QAccessibleInterface* focus = QAccessible::queryAccessibleInterface(QApplication::focusWidget());
    EXPECT_EQ(Name(focus), FactoryText) << "the focus is where a reader reads the explanation";

    PressKey(Qt::Key_Escape);
    EXPECT_FALSE(popup->Visible());
    EXPECT_TRUE(FocusBackOn(form->FilterHighlight));
  }
}

TEST_F(KeyboardTest, TheFocusCueFollowsThePaletteAndTheMouseTakesItAway)
{
  // The cue is compared with the application's real palette, so the classic colours are switched
  // off for this test and on again at its end.
  SetClassicSystemColors(false);
  const QImage unfocused = Surface()->grab().toImage();
  form->BoardImage1->SetFocusedGraphic(form->FilterHighlight);
  const QImage focused = Surface()->grab().toImage();
  const TBoardHighlight* filter = form->FilterHighlight;
  // The edge alternates between the palette's highlight colour and its text colour, here two
  // pixels apart, so that one of them stands out on a light or a dark picture.
  EXPECT_EQ(focused.pixelColor(filter->Left(), filter->Top()), QApplication::palette().color(QPalette::Highlight));
  EXPECT_EQ(
      focused.pixelColor(filter->Left() + 2, filter->Top()), QApplication::palette().color(QPalette::HighlightedText));
  // Leaves out 4 pixels on every side, hence the 8 less in width and height. Inside that border
  // the focus must not change a pixel.
  EXPECT_EQ(focused.copy(filter->Left() + 4, filter->Top() + 4, filter->Width() - 8, filter->Height() - 8),
      unfocused.copy(filter->Left() + 4, filter->Top() + 4, filter->Width() - 8, filter->Height() - 8))
      << "the cue stays on the highlight's edge";

  // The point lies outside the highlights, so the click takes the focus away without opening a
  // popup. The whole image must then match the first one, with nothing of the cue left.
  QTest::mouseClick(Surface(), Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
  EXPECT_EQ(Focused(), "none");
  EXPECT_EQ(Surface()->grab().toImage(), unfocused);
  SetClassicSystemColors(true);
}

// Records the area painted on a widget.
class PaintedArea : public QObject {
public:
  // Qt drops the filter by itself when this object is destroyed, so it need not be removed.
  explicit PaintedArea(QWidget* widget) { widget->installEventFilter(this); }
  QRegion area;

protected:
  bool eventFilter(QObject*, QEvent* event) override
  {
    if (event->type() == QEvent::Paint)
      area += static_cast<QPaintEvent*>(event)->region();
    // False lets the event go on to the widget, which still has to paint itself.
    return false;
  }
};

TEST_F(KeyboardTest, TheFocusLeavingAndComingBackRepaintsOnlyTheCue)
{
  const TBoardHighlight* filter = form->FilterHighlight;
  form->BoardImage1->SetFocusedGraphic(form->FilterHighlight);
  // Lets the repaint caused by setting the focus finish first; otherwise it would be counted as
  // part of the cue going.
  QCoreApplication::processEvents();
  PaintedArea painted(Surface());
  const QRegion cue(filter->Left(), filter->Top(), filter->Width(), filter->Height());
  // Takes away Qt's focus only. The board keeps its focused highlight, which is why the cue
  // returns to the same place.
  Surface()->clearFocus();
  QCoreApplication::processEvents();
  EXPECT_EQ(painted.area, cue) << "the cue goes";
  painted.area = {};
  Surface()->setFocus();
  QCoreApplication::processEvents();
  EXPECT_EQ(painted.area, cue) << "the cue comes back";
}

// A screen reader may ask about a window while it is still being built, and
// Qt then makes a plain widget's interface for it; the layer's must win.
class TEarlyAskedForm : public TForm {
public:
  using TForm::TForm;

protected:
  TNativeWindowPtr CreateNative() override
  {
    auto window = std::make_unique<QWidget>(nullptr, Qt::Window);
    // The client is a child widget of the window and is freed with it, so a plain pointer is
    // enough.
    auto* client = new TSurfaceWidget(this, window.get());
    // The answer is not used. Asking makes Qt create and keep a plain widget's node before the
    // layer has connected the window to its form.
    QAccessible::queryAccessibleInterface(window.get());
    return MakeNativeWindow(this, std::move(window), client);
  }
};

TEST(AccessibleWindow, ReplacesAnInterfaceMadeWhileItWasBuilt)
{
  TEarlyAskedForm form(nullptr);
  form.SetCaption("Early");
  // This first request for the handle runs CreateNative above, early question included.
  QAccessibleInterface* window = Window(&form);
  EXPECT_EQ(window->role(), QAccessible::Window);
  EXPECT_EQ(Name(window), "Early");
}

} // namespace
