#include "app/template.h"
#include "vcl/qt/Native.h"

#include <QAccessible>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Name(QAccessibleInterface* node)
{
  return node->text(QAccessible::Name).toStdString();
}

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
  if (Name(node) == name && node->role() == role)
    return node;
  for (QAccessibleInterface* child : ChildrenOf(node))
    if (QAccessibleInterface* found = Find(child, name, role))
      return found;
  return nullptr;
}

QAccessibleInterface* Window(TWinControl* control)
{
  control->HandleNeeded();
  return QAccessible::queryAccessibleInterface(control->Native()->Window());
}

// The main form as the application's main form, shown with its board painted.
class AccessibilityTest : public ::testing::Test {
protected:
  AccessibilityTest()
  {
    Application->CreateForm(&form);
    form->Show();
    form->BoardImage1->PaintWindow();
    board = Window(form->BoardImage1);
  }
  ~AccessibilityTest() override { delete form; }

  TMainForm* form = nullptr;
  QAccessibleInterface* board = nullptr;
};

TEST_F(AccessibilityTest, HighlightsAreButtonsNamedAfterTheirPopupsWhereTheyAreDrawn)
{
  const std::vector<TBoardHighlight*> highlights{
      form->ConnectorHighlight0, form->ConnectorHighlight1, form->FilterHighlight};
  EXPECT_EQ(board->text(QAccessible::Name), "Photograph of the card");
  EXPECT_EQ(board->role(), QAccessible::Graphic);
  const std::vector<QAccessibleInterface*> children = ChildrenOf(board);
  ASSERT_EQ(children.size(), highlights.size());
  const std::vector<std::string> names{"Connectors", "Connectors", "Factory Use"};
  for (std::size_t i = 0; i < children.size(); ++i) {
    QAccessibleInterface* child = children[i];
    const TBoardHighlight* highlight = highlights[i];
    EXPECT_EQ(Name(child), names[i]);
    EXPECT_EQ(child->role(), QAccessible::Button);
    EXPECT_FALSE(child->state().invisible);
    EXPECT_EQ(child->parent(), board);
    EXPECT_EQ(board->indexOfChild(child), static_cast<int>(i));
    const QRect rect = child->rect();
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
  EXPECT_EQ(actions->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});

  actions->doAction(QAccessibleActionInterface::pressAction());

  TPopupForm* popup = form->FilterHighlight->Popup();
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(popup->Visible());
  EXPECT_TRUE(form->FilterHighlight->Pinned());
  QAccessibleInterface* window = Window(popup);
  EXPECT_EQ(Name(window), "Factory Use");
  EXPECT_EQ(window->role(), QAccessible::Window);
  for (const char* button : {"Previous", "Next", "Done"})
    EXPECT_NE(Find(window, button, QAccessible::Button), nullptr) << button;
}

TEST_F(AccessibilityTest, HiddenHighlightsAreInvisibleAndFreedOnesLeave)
{
  form->ConnectorHighlight1->Hide();
  QAccessibleInterface* hidden = board->child(1);
  EXPECT_TRUE(hidden->state().invisible);
  EXPECT_EQ(Name(hidden), "Connectors");

  const QAccessible::Id freed = QAccessible::uniqueId(board->child(2));
  delete form->FilterHighlight;
  std::vector<std::string> names;
  for (QAccessibleInterface* child : ChildrenOf(board))
    names.push_back(Name(child));
  EXPECT_EQ(names, (std::vector<std::string>{"Connectors", "Connectors"}));
  EXPECT_EQ(QAccessible::accessibleInterface(freed), nullptr);
}

TEST_F(AccessibilityTest, WindowsAreNamedByTheirTitlesAndTheirPartsAreReached)
{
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

// A screen reader may ask about a window while it is still being built, and
// Qt then makes a plain widget's interface for it; the layer's must win.
class TEarlyAskedForm : public TForm {
public:
  using TForm::TForm;

protected:
  TNativeWindow* CreateNative() override
  {
    auto* window = new QWidget(nullptr, Qt::Window);
    auto* client = new TSurfaceWidget(this, window);
    QAccessible::queryAccessibleInterface(window);
    return new TNativeWindow(this, window, client);
  }
};

TEST(AccessibleWindow, ReplacesAnInterfaceMadeWhileItWasBuilt)
{
  TEarlyAskedForm form(nullptr);
  form.SetCaption("Early");
  QAccessibleInterface* window = Window(&form);
  EXPECT_EQ(window->role(), QAccessible::Window);
  EXPECT_EQ(Name(window), "Early");
}

} // namespace
