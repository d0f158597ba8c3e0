/*
 * Checks which control takes the first focus, where Tab leads from there and how tab orders are
 * numbered among a parent's children. FocusSequence builds a form from a table of rows, shows it
 * and presses Tab, noting the name of the focused control each time; other tests query the
 * controls directly or read a definition. Key presses need an active window, so the tests that
 * send them wait for activation first.
 */
#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "vcl/Streaming.h"
#include "vcl/TypInfo.h"
#include "vcl/qt/Native.h"

#include <QApplication>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;

enum class Kind { Button, Memo, ReadOnlyMemo, ReadOnlyRich, Panel };

// One control of a case; `order` is set before the control gets its parent
// when `early`, else once every control stands on the form.
struct Row {
  std::string name;
  Kind kind;
  // With early unset, a negative order means that SetTabOrder is not called and the control keeps
  // the place it gets on joining its parent.
  int order = -1;
  bool early = false;
  bool stop = true;
  // Names the container, empty for the form itself. It is looked up while the rows are being
  // built, so the container's row must come first.
  std::string parent = {};
};

// The new control belongs to owner and has no parent yet, which is what lets a row set its order
// before the control is placed.
TWinControl* Create(Kind kind, TComponent* owner)
{
  switch (kind) {
  case Kind::Button: return new TButton(owner);
  case Kind::Memo: return new TMemo(owner);
  case Kind::ReadOnlyMemo: {
    auto* memo = new TMemo(owner);
    memo->SetReadOnly(true);
    return memo;
  }
  case Kind::ReadOnlyRich: {
    auto* rich = new TRichEdit(owner);
    rich->SetReadOnly(true);
    return rich;
  }
  case Kind::Panel: return new TPanel(owner);
  }
  return nullptr;
}

std::string FocusedName()
{
  const TWinControl* control = TNativeWindow::ControlOf(QApplication::focusWidget());
  // A lost focus becomes a name that no row uses and so shows up as a mismatch in the sequence.
  return control != nullptr ? control->Name() : std::string("(none)");
}

// Builds the controls on a new form, shows and activates it, then presses
// Tab once less than the expected sequence is long. Returns the names of the
// focused controls: the first focus, then after each Tab.
std::vector<std::string> FocusSequence(const std::vector<Row>& rows, std::size_t length)
{
  TForm form(nullptr);
  std::vector<TWinControl*> controls;
  for (const Row& row : rows) {
    TWinControl* control = Create(row.kind, &form);
    control->SetName(row.name);
    control->SetTabStop(row.stop);
    if (row.early)
      control->SetTabOrder(row.order);
    TWinControl* parent = row.parent.empty() ? &form : static_cast<TWinControl*>(form.FindComponent(row.parent));
    control->SetParent(parent);
    controls.push_back(control);
  }
  // A second pass, since a place among siblings needs the siblings to be there. For A = 2, B = 1,
  // C = 0 the list A B C becomes B C A, then C B A, and the last call changes nothing.
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (!rows[i].early && rows[i].order >= 0)
      controls[i]->SetTabOrder(rows[i].order);
  form.Show();
  form.Native()->Window()->activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowActive(form.Native()->Window()));
  std::vector<std::string> sequence{FocusedName()};
  while (sequence.size() < length) {
    // The focus widget is fetched anew for each key, because the previous Tab has moved it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    sequence.push_back(FocusedName());
  }
  return sequence;
}

// A Qt message handler is a plain function without state of its own, so RecordWarning and the test
// share this list.
std::vector<std::string>& Warnings()
{
  static std::vector<std::string> warnings;
  return warnings;
}

void RecordWarning(QtMsgType type, const QMessageLogContext&, const QString& text)
{
  // Debug and info messages are dropped; warnings and anything more severe are kept.
  if (type != QtDebugMsg && type != QtInfoMsg)
    Warnings().push_back(text.toStdString());
}

// A popup's panel comes from the main form, whose window exists, into the
// popup before the popup's does.
TEST(TabOrder, AControlMovedInBeforeTheWindowExistsJoinsItsWindowAndItsTabWalk)
{
  TForm earlier(nullptr);
  auto* panel = new TPanel(&earlier);
  panel->SetName("Panel");
  panel->SetTabStop(true);
  panel->SetParent(&earlier);
  // Gives the panel a native window while it still stands on the first form.
  earlier.HandleNeeded();
  TForm form(nullptr);
  auto* button = new TButton(&form);
  button->SetName("Button");
  button->SetTabStop(true);
  button->SetParent(&form);
  // Changes the parent only; earlier remains the owner. The panel has a window at this point and
  // the new form has none, so form.HandleNeeded has to take in an existing window.
  panel->SetParent(&form);

  Warnings().clear();
  // Installed just around the creation of the window, so messages from elsewhere are not counted,
  // and removed before the checks can fail.
  const QtMessageHandler previous = qInstallMessageHandler(RecordWarning);
  form.HandleNeeded();
  qInstallMessageHandler(previous);
  EXPECT_THAT(Warnings(), ::testing::IsEmpty());
  EXPECT_EQ(panel->Native()->Window()->window(), form.Native()->Window());
  form.Show();
  form.Native()->Window()->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.Native()->Window()));
  std::vector<std::string> sequence{FocusedName()};
  for (int i = 0; i < 2; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    sequence.push_back(FocusedName());
  }
  // Button joined the form first and so leads; the third entry shows that the walk wraps around.
  EXPECT_THAT(sequence, ElementsAre("Button", "Panel", "Button"));
}

TEST(TabOrder, DecidesTheFirstFocusAndTheWalkOfTab)
{
  struct Case {
    const char* what;
    std::vector<Row> controls;
    std::vector<std::string> focus;
  };
  // The length of each focus list sets the number of Tabs, and its last name repeats the first to
  // prove the wrap. In the container case B moves ahead of A through order 0, and Inner is reached
  // although Panel itself is no tab stop.
  const Case cases[] = {
      {"a button given tab order 0 before its parent goes before the read-only text made first",
          {{"HelpRich", Kind::ReadOnlyRich}, {"StartButton", Kind::Button, 0, true}},
          {"StartButton", "HelpRich", "StartButton"}},
      {"orders read as a definition sets them",
          {{"ChannelList", Kind::ReadOnlyMemo, 1}, {"StartButton", Kind::Button, 0}},
          {"StartButton", "ChannelList", "StartButton"}},
      {"a read-only memo first in tab order leaves the first focus to the button",
          {{"TechMemo", Kind::ReadOnlyMemo}, {"CloseButton", Kind::Button}},
          {"CloseButton", "TechMemo", "CloseButton"}},
      {"an editable memo takes the first focus", {{"Memo", Kind::Memo}, {"Button", Kind::Button}},
          {"Memo", "Button", "Memo"}},
      {"with only read-only editors the first one takes it", {{"One", Kind::ReadOnlyMemo}, {"Two", Kind::ReadOnlyRich}},
          {"One", "Two", "One"}},
      {"orders set in reverse after every control is placed",
          {{"A", Kind::Button, 2}, {"B", Kind::Button, 1}, {"C", Kind::Button, 0}}, {"C", "B", "A", "C"}},
      {"a control that is no tab stop is skipped",
          {{"A", Kind::Button, -1, false, false}, {"B", Kind::Button}, {"C", Kind::Button}}, {"B", "C", "B"}},
      {"a container's controls follow it in the walk",
          {{"A", Kind::Button}, {"Panel", Kind::Panel, -1, false, false},
              {"Inner", Kind::Button, -1, false, true, "Panel"}, {"B", Kind::Button, 0}},
          {"B", "A", "Inner", "B"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FocusSequence(c.controls, c.focus.size()), c.focus) << c.what;
}

TEST(TabOrder, ReadsAsThePlaceAmongTheParentsWindowedChildren)
{
  TForm form(nullptr);
  auto* first = new TButton(&form);
  auto* second = new TButton(&form);
  second->SetTabOrder(0);
  EXPECT_EQ(second->TabOrder(), 0) << "kept until it has a parent";
  first->SetParent(&form);
  second->SetParent(&form);
  // first was alone at place 0 until second arrived with its remembered order 0 and pushed it
  // back.
  EXPECT_EQ(first->TabOrder(), 1);
  EXPECT_EQ(second->TabOrder(), 0);
  // Two children have places 0 and 1, so 5 becomes 1, and the -3 below becomes 0.
  first->SetTabOrder(5);
  EXPECT_EQ(first->TabOrder(), 1) << "clamped to the last place";
  first->SetTabOrder(-3);
  EXPECT_EQ(first->TabOrder(), 0);
  EXPECT_EQ(second->TabOrder(), 1);
  delete first;
  // Deleting a control closes the gap it leaves.
  EXPECT_EQ(second->TabOrder(), 0);
}

TEST(TabOrder, StoredOrdersApplyOnceTheDefinitionIsRead)
{
  RegisterClass(TForm::StaticClassInfo());
  RegisterClass(TButton::StaticClassInfo());
  TForm form(nullptr);
  // Applied one by one while reading, these orders would go wrong: A, still alone, would be
  // clamped to 0, B would take 1 and C would push in front, giving C, A, B. They have to wait
  // until all three buttons exist.
  ReadComponentText(&form, R"(object Form1: TForm
  object A: TButton
    TabOrder = 2
  end
  object B: TButton
    TabOrder = 1
  end
  object C: TButton
    TabOrder = 0
  end
end)");
  std::vector<TWinControl*> order;
  form.GetTabOrderList(order);
  std::vector<std::string> names;
  for (const TWinControl* control : order)
    names.push_back(control->Name());
  EXPECT_THAT(names, ElementsAre("C", "B", "A"));
}

} // namespace
