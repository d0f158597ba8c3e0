/*
 * Checks how controls react to messages, parent changes and resizing, using small control trees
 * built inside each test. Messages enter through Perform, pass through the replaceable WindowProc
 * and arrive at Dispatch, where a probe records them. The layout tests change a parent's bounds
 * and compare the child's rectangle with one worked out by hand. Parents and other roots mostly
 * live on the stack, while children come from new and are released by their owner or parent, so
 * the tests keep plain pointers to them.
 */
#include "vcl/Controls.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

constexpr UINT WM_PROBE = WM_USER + 7;

// Answers WM_PROBE itself and records every message that reaches it.
class TProbe : public TWinControl {
  VCL_CLASS(TProbe)
public:
  using TWinControl::TWinControl;
  // Copies taken before the message is handled, so Result in these entries is not the final
  // answer.
  std::vector<TMessage> received;

  // Recording comes first, so messages that the base class goes on to handle are counted too.
  // WM_PROBE stops here and does not reach TWinControl.
  void Dispatch(TMessage& message) override
  {
    received.push_back(message);
    if (message.Msg == WM_PROBE)
      message.Result = static_cast<LRESULT>(message.WParam * 2);
    else
      TWinControl::Dispatch(message);
  }
};

TEST(Messages, PerformDispatchesByNumberAndReturnsTheResult)
{
  TProbe probe(nullptr);
  // The probe doubles WParam, so 21 comes back as 42. The next message has no handler, and its
  // Result stays 0.
  EXPECT_EQ(probe.Perform(WM_PROBE, 21, 0), 42);
  EXPECT_EQ(probe.Perform(WM_USER + 99, 1, 2), 0);
  ASSERT_EQ(probe.received.size(), 2u);
  EXPECT_EQ(probe.received[1].LParam, 2);
}

TEST(Messages, WindowProcCanBeReplaced)
{
  struct Hook {
    void Proc(TMessage& message) { message.Result = 7; }
  } hook;
  TProbe probe(nullptr);
  // The hook does not call the earlier procedure, so Dispatch is bypassed: the result is 7 instead
  // of 42 and nothing is recorded.
  probe.WindowProc = TWndMethod(&hook, &Hook::Proc);
  EXPECT_EQ(probe.Perform(WM_PROBE, 21, 0), 7);
  EXPECT_TRUE(probe.received.empty());
}

TEST(Messages, MouseEnterAndLeaveArePassedOnToTheParent)
{
  TProbe parent(nullptr);
  auto* child = new TGraphicControl(&parent);
  child->SetParent(&parent);
  child->Perform(CM_MOUSEENTER);
  child->Perform(CM_MOUSELEAVE);
  // Exactly two entries also means that creating the child and setting its parent left nothing in
  // the parent's record.
  ASSERT_EQ(parent.received.size(), 2u);
  EXPECT_EQ(parent.received[0].Msg, CM_MOUSEENTER);
  EXPECT_EQ(parent.received[1].Msg, CM_MOUSELEAVE);
  // LParam carries the child's address, which tells the parent which child the mouse entered.
  // Perform was called without it, so it is filled in on the way up.
  EXPECT_EQ(parent.received[0].LParam, reinterpret_cast<LPARAM>(child));
}

TEST(Messages, PressAndReleaseInsideIsAClick)
{
  struct Counter {
    void Clicked(TObject*) { ++clicks; }
    int clicks = 0;
  } counter;
  TGraphicControl control(nullptr);
  // The control covers 0 to 19 in both directions, so the release at x = 25 falls outside it.
  control.SetBounds(0, 0, 20, 20);
  control.OnClick = TNotifyEvent(&counter, &Counter::Clicked);
  control.Perform(WM_LBUTTONDOWN, 1, MakeLParam(5, 5));
  control.Perform(WM_LBUTTONUP, 0, MakeLParam(6, 6));
  control.Perform(WM_LBUTTONDOWN, 1, MakeLParam(5, 5));
  control.Perform(WM_LBUTTONUP, 0, MakeLParam(25, 6));
  // This release is inside but follows no new press. The release outside already ended the second
  // press, so the count stays at 1.
  control.Perform(WM_LBUTTONUP, 0, MakeLParam(6, 6));
  EXPECT_EQ(counter.clicks, 1);
}

TEST(Controls, ChildOrderAndBringToFront)
{
  TWinControl parent(nullptr);
  auto* a = new TGraphicControl(&parent);
  auto* b = new TGraphicControl(&parent);
  auto* c = new TGraphicControl(&parent);
  for (TControl* control : {a, b, c})
    control->SetParent(&parent);
  // Index 0 is the back and the last index the front. The order goes from a, b, c to b, c, a here,
  // and to c, b, a after SendToBack.
  a->BringToFront();
  EXPECT_EQ(parent.Controls(0), b);
  EXPECT_EQ(parent.Controls(2), a);
  c->SendToBack();
  EXPECT_EQ(parent.Controls(0), c);
  // A child deleted directly must leave the parent's list, or the parent would later destroy it a
  // second time.
  delete b;
  EXPECT_EQ(parent.ControlCount(), 2);
}

TEST(Controls, ParentDestroysItsChildControlsWhoeverOwnsThem)
{
  TComponent owner(nullptr);
  auto* parent = new TWinControl(&owner);
  auto* child = new TWinControl(&owner);
  child->SetParent(parent);
  // The owner holds both controls, yet deleting the parent must also destroy the child and take
  // both off the owner's list. Otherwise the owner would delete them again at the end of the test.
  delete parent;
  EXPECT_EQ(owner.ComponentCount(), 0);
}

TEST(Controls, ControlAtPosFindsTheTopmostVisibleChild)
{
  TWinControl parent(nullptr);
  parent.SetBounds(0, 0, 100, 100);
  auto* under = new TGraphicControl(&parent);
  auto* over = new TGraphicControl(&parent);
  under->SetParent(&parent);
  over->SetParent(&parent);
  under->SetBounds(0, 0, 50, 50);
  over->SetBounds(25, 25, 50, 50);
  // Both children cover (30, 30), and the one added later is on top. The right and bottom edges
  // are exclusive: over spans 25 to 74, so (75, 75) hits nothing.
  EXPECT_EQ(parent.ControlAtPos(Point(30, 30)), over);
  EXPECT_EQ(parent.ControlAtPos(Point(10, 10)), under);
  EXPECT_EQ(parent.ControlAtPos(Point(75, 75)), nullptr);
  over->Hide();
  EXPECT_EQ(parent.ControlAtPos(Point(30, 30)), under);
}

// Bounds a host computes wildly stay where a few of them add up safely.
TEST(Controls, BoundsStayInsideTheWindowSystemsCoordinates)
{
  constexpr int most = std::numeric_limits<int>::max();
  constexpr int least = std::numeric_limits<int>::min();
  TWinControl parent(nullptr);
  auto* child = new TGraphicControl(&parent);
  child->SetParent(&parent);
  // Positions are clamped to plus or minus MaxControlPosition, and sizes to between 0 and
  // MaxControlPosition, so the negative height becomes 0.
  child->SetBounds(most, least, most, least);
  EXPECT_EQ(child->BoundsRect(), Bounds(MaxControlPosition, -MaxControlPosition, MaxControlPosition, 0));
}

// One anchor set and the rectangle expected after the parent has grown. The name becomes part of
// the test's name, so it must be unique and hold only characters that GoogleTest accepts there.
struct AnchorCase {
  const char* name;
  TAnchors anchors;
  TRect expected;
};

class Anchoring : public ::testing::TestWithParam<AnchorCase> {};

// A 50 × 30 child at (20, 10) in a 200 × 100 parent that grows to 300 × 160.
TEST_P(Anchoring, FollowsTheParentsNewClientSize)
{
  TWinControl parent(nullptr);
  parent.SetBounds(0, 0, 200, 100);
  auto* child = new TWinControl(&parent);
  child->SetParent(&parent);
  child->SetBounds(20, 10, 50, 30);
  child->SetAnchors(GetParam().anchors);
  parent.SetBounds(0, 0, 300, 160);
  EXPECT_EQ(child->BoundsRect(), GetParam().expected);
  // The unanchored cases truncate, so the way back has to start from the recorded placement.
  // Scaling a left edge of 42 back gives 67 * 200 / 300 = 44, less 25 = 19, not 20.
  parent.SetBounds(0, 0, 200, 100);
  EXPECT_EQ(child->BoundsRect(), Bounds(20, 10, 50, 30)) << "shrinking back restores the start";
}

// The parent grows by 100 × 60. Both anchors on an axis stretch the child (50 + 100 = 150), and
// the far one alone moves it (20 + 100 = 120). With neither, the centre keeps its proportion: 45 *
// 300 / 200 = 67, less half the width gives 42, and 25 * 160 / 100 = 40, less 15 gives 25.
INSTANTIATE_TEST_SUITE_P(Rules, Anchoring,
    ::testing::Values(AnchorCase{"LeftTop", {akLeft, akTop}, Bounds(20, 10, 50, 30)},
        AnchorCase{"LeftRight", {akLeft, akRight, akTop}, Bounds(20, 10, 150, 30)},
        AnchorCase{"RightOnly", {akRight, akTop}, Bounds(120, 10, 50, 30)},
        AnchorCase{"AllFour", {akLeft, akTop, akRight, akBottom}, Bounds(20, 10, 150, 90)},
        AnchorCase{"BottomOnly", {akBottom}, Bounds(42, 70, 50, 30)},
        AnchorCase{"LeftOnly", {akLeft}, Bounds(20, 25, 50, 30)}, AnchorCase{"None", {}, Bounds(42, 25, 50, 30)}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(Alignment, StacksTopBottomLeftRightThenClient)
{
  TWinControl parent(nullptr);
  parent.SetBounds(0, 0, 200, 100);
  // The position (5, 5) is there to be overwritten by aligning. Of the size, top and bottom
  // controls keep their height, left and right ones their width, and the client neither.
  const auto add = [&parent](TAlign align, int width, int height) {
    auto* control = new TGraphicControl(&parent);
    control->SetBounds(5, 5, width, height);
    control->SetParent(&parent);
    control->SetAlign(align);
    return control;
  };
  TControl* top1 = add(alTop, 10, 20);
  TControl* hidden = add(alTop, 10, 15);
  // A hidden control takes no room, so top2 starts at 20 and not at 35.
  hidden->Hide();
  TControl* top2 = add(alTop, 10, 30);
  TControl* bottom = add(alBottom, 10, 10);
  TControl* left = add(alLeft, 40, 10);
  TControl* right = add(alRight, 30, 10);
  TControl* client = add(alClient, 10, 10);

  EXPECT_EQ(top1->BoundsRect(), Bounds(0, 0, 200, 20));
  EXPECT_EQ(top2->BoundsRect(), Bounds(0, 20, 200, 30));
  EXPECT_EQ(bottom->BoundsRect(), Bounds(0, 90, 200, 10));
  // The tops use 20 + 30 and the bottom 10 of the 100 height, which leaves 50 to 90 for the sides.
  // Between a left of 40 and a right of 30 the client gets 200 - 70 = 130.
  EXPECT_EQ(left->BoundsRect(), Bounds(0, 50, 40, 40));
  EXPECT_EQ(right->BoundsRect(), Bounds(170, 50, 30, 40));
  EXPECT_EQ(client->BoundsRect(), Bounds(40, 50, 130, 40));

  parent.SetWidth(300);
  EXPECT_EQ(top1->BoundsRect(), Bounds(0, 0, 300, 20));
  EXPECT_EQ(client->BoundsRect(), Bounds(40, 50, 230, 40));
}

// An OnResize handler that fails the first time it runs.
struct FailingResize {
  void Resized(TObject*)
  {
    // Counted before the throw, so the failed call is included and the second one succeeds.
    ++calls;
    if (calls == 1)
      throw Exception("resize failed");
  }
  int calls = 0;
};

TEST(Alignment, AResizeThatFailsWhileAligningLeavesTheParentAligningLater)
{
  TWinControl parent(nullptr);
  parent.SetBounds(0, 0, 200, 100);
  auto* top = new TGraphicControl(&parent);
  top->SetParent(&parent);
  top->SetBounds(0, 0, 10, 20);
  top->SetAlign(alTop);
  FailingResize handler;
  // Attached after SetAlign, so the first alignment neither throws nor counts.
  top->OnResize = TNotifyEvent(&handler, &FailingResize::Resized);

  EXPECT_THROW(parent.SetWidth(300), Exception);
  // The exception must not leave the parent in a state where it skips aligning. If it did, the
  // count would stay at 1 and the control would not reach width 400.
  parent.SetWidth(400);
  EXPECT_EQ(handler.calls, 2);
  EXPECT_EQ(top->BoundsRect(), Bounds(0, 0, 400, 20));
}

TEST(Anchoring, AResizeThatFailsWhileFollowingTheParentLeavesLaterMovesRecorded)
{
  TWinControl parent(nullptr);
  parent.SetBounds(0, 0, 200, 100);
  auto* child = new TWinControl(&parent);
  child->SetParent(&parent);
  child->SetBounds(20, 10, 50, 30);
  child->SetAnchors({akLeft, akTop, akRight});
  FailingResize handler;
  child->OnResize = TNotifyEvent(&handler, &FailingResize::Resized);

  EXPECT_THROW(parent.SetWidth(300), Exception);
  // The move happens at parent width 300 and must become the new starting point, so width 400
  // gives 60 + 100 = 160. Working from the old record, 50 wide at parent width 200, would give
  // 250.
  child->SetBounds(40, 10, 60, 30);
  parent.SetWidth(400);
  EXPECT_EQ(child->BoundsRect(), Bounds(40, 10, 160, 30)) << "anchored from where it was moved to";
}

TEST(Controls, CaptionFollowsTheNameOnlyWhileTheyAreEqual)
{
  TGraphicControl control(nullptr);
  // Name and caption both start empty and therefore equal, so the caption follows. Once it reads
  // "Shown" it differs from the name, and renaming leaves it alone.
  control.SetName("Label1");
  EXPECT_EQ(control.Caption(), "Label1");
  control.SetCaption("Shown");
  control.SetName("Label2");
  EXPECT_EQ(control.Caption(), "Shown");

  TGraphicControl silent(nullptr);
  TControlStyle style = silent.ControlStyle();
  // Without csSetCaption the caption stays empty, although it equals the name at the moment of
  // renaming.
  silent.SetControlStyle(style.Exclude(csSetCaption));
  silent.SetName("Panel1");
  EXPECT_EQ(silent.Caption(), "");
}

} // namespace
