/*
 * Checks the rules between components for ownership, names and notifications, then method pointers
 * and string lists. TTracked serves as the probe for lifetimes: it logs its label on destruction
 * and keeps the notifications it receives, so a test can read the order of events after the
 * objects have gone. Listener does the same for events by keeping their senders. The tests share
 * no state; each builds its own small tree or list.
 */
#include "vcl/Classes.h"
#include "vcl/TypInfo.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Records its own destruction in a shared log.
class TTracked : public TComponent {
  VCL_CLASS(TTracked)
public:
  TTracked(TComponent* owner, std::string label, std::vector<std::string>* log)
      : TComponent(owner),
        label_(std::move(label)),
        log_(log)
  {}
  ~TTracked() override { log_->push_back(label_); }

  // By name: the component may be gone by the time the test looks.
  std::vector<std::pair<std::string, TOperation>> notifications;

protected:
  void Notification(TComponent* component, TOperation operation) override
  {
    TComponent::Notification(component, operation);
    notifications.emplace_back(component->Name(), operation);
  }

private:
  std::string label_;
  // Borrowed: the log must outlive the component, whose destructor still writes to it.
  std::vector<std::string>* log_;
};

// A second level below TTracked, to tell an exact class match from inheritance.
class TDerivedTracked : public TTracked {
  VCL_CLASS(TDerivedTracked)
public:
  using TTracked::TTracked;
};

TEST(Component, OwnerFreesWhatItOwnsLastCreatedFirst)
{
  std::vector<std::string> log;
  auto* root = new TTracked(nullptr, "root", &log);
  auto* first = new TTracked(root, "first", &log);
  new TTracked(first, "grandchild", &log);
  new TTracked(root, "second", &log);
  // Direct children alone count; the grandchild belongs to first.
  EXPECT_EQ(root->ComponentCount(), 2);
  EXPECT_EQ(first->Owner(), root);

  // Each destructor logs before its owned components go.
  delete root;
  // The later child goes first, so second comes before first. A component logs before it frees its
  // own children, which puts grandchild after first.
  EXPECT_EQ(log, (std::vector<std::string>{"root", "second", "first", "grandchild"}));
}

TEST(Component, FreeingAnOwnedComponentRemovesItFromItsOwner)
{
  std::vector<std::string> log;
  TTracked root(nullptr, "root", &log);
  auto* child = new TTracked(&root, "child", &log);
  child->SetName("Child");
  delete child;
  EXPECT_EQ(root.ComponentCount(), 0);
  // Looks at the latest entry. The child still has its name when the owner hears of the removal.
  EXPECT_EQ(root.notifications.back(), std::make_pair(std::string("Child"), opRemove));
}

TEST(Component, FindComponentIgnoresCase)
{
  TComponent root(nullptr);
  auto* item = new TComponent(&root);
  item->SetName("Options1");
  EXPECT_EQ(root.FindComponent("OPTIONS1"), item);
  EXPECT_EQ(root.FindComponent("options1"), item);
  EXPECT_EQ(root.FindComponent("Options2"), nullptr);
  EXPECT_EQ(root.FindComponent(""), nullptr);
}

TEST(Component, NamesMustBeIdentifiersAndUniqueWithinTheOwner)
{
  TComponent root(nullptr);
  auto* first = new TComponent(&root);
  auto* second = new TComponent(&root);
  first->SetName("Panel1");

  // Uniqueness ignores case, so panel1 clashes with Panel1. The next two fail as identifiers: one
  // starts with a digit, the other contains a space.
  EXPECT_THROW(second->SetName("panel1"), EComponentError);
  EXPECT_THROW(second->SetName("1Panel"), EComponentError);
  EXPECT_THROW(second->SetName("Panel 2"), EComponentError);
  second->SetName("_Panel2");
  // A component does not clash with itself, so changing the case of its own name is allowed.
  first->SetName("PANEL1");
  EXPECT_EQ(first->Name(), "PANEL1");
  // An empty name is accepted as well and is not checked as an identifier.
  second->SetName("");
  EXPECT_EQ(second->Name(), "");
}

TEST(Component, FreeNotificationTellsTheOtherSideOnce)
{
  std::vector<std::string> log;
  TTracked watcher(nullptr, "watcher", &log);
  auto* watched = new TTracked(nullptr, "watched", &log);
  // Requested twice on purpose: the second request must not lead to a second notification. Neither
  // component owns the other, so the entry comes from the request.
  watched->FreeNotification(&watcher);
  watched->FreeNotification(&watcher);
  delete watched;
  ASSERT_EQ(watcher.notifications.size(), 1u);
  EXPECT_EQ(watcher.notifications.front().second, opRemove);
}

TEST(Component, DesigningReachesOwnedComponents)
{
  TComponent root(nullptr);
  auto* child = new TComponent(&root);
  // The child exists already, so both setting and clearing have to travel down to it.
  root.SetDesigning(true);
  EXPECT_TRUE(child->ComponentState().Contains(csDesigning));
  root.SetDesigning(false);
  EXPECT_FALSE(child->Designing());
}

TEST(Component, PublishedFieldFollowsTheOwnedComponentOfThatName)
{
  TComponent root(nullptr);
  TComponent* field = nullptr;
  // Bound before any component has the name. Naming one "target" fills the field, as case is
  // ignored; renaming it away or deleting it sets the field back to null.
  root.PublishField("Target", &field);
  auto* target = new TComponent(&root);
  target->SetName("target");
  EXPECT_EQ(field, target);
  target->SetName("Other");
  EXPECT_EQ(field, nullptr);
  target->SetName("Target");
  delete target;
  EXPECT_EQ(field, nullptr);
}

TEST(ClassNames, ClassNameIsAcceptsOnlyTheClassItself)
{
  std::vector<std::string> log;
  TDerivedTracked derived(nullptr, "derived", &log);
  EXPECT_TRUE(derived.ClassNameIs("TDerivedTracked"));
  EXPECT_FALSE(derived.ClassNameIs("TTracked"));
  EXPECT_FALSE(derived.ClassNameIs("tderivedtracked"));
  EXPECT_TRUE(InheritsFrom<TTracked>(&derived));
  EXPECT_TRUE(InheritsFrom<TComponent>(&derived));
  EXPECT_EQ(CheckedCast<TTracked>(&derived), &derived);
  // Null passes through as null; an object of another class raises.
  EXPECT_EQ(CheckedCast<TTracked>(nullptr), nullptr);
  TComponent plain(nullptr);
  EXPECT_THROW(CheckedCast<TTracked>(&plain), EInvalidCast);
}

// Other has the same signature as Heard, which gives a method pointer that differs in its code
// alone.
struct Listener {
  void Heard(TObject* sender) { senders.push_back(sender); }
  void Other(TObject*) {}
  std::vector<TObject*> senders;
};

TEST(MethodPointers, CompareByObjectAndCode)
{
  Listener a;
  Listener b;
  TNotifyEvent event(&a, &Listener::Heard);
  EXPECT_TRUE(event.Assigned());
  EXPECT_EQ(event, TNotifyEvent(&a, &Listener::Heard));
  EXPECT_NE(event, TNotifyEvent(&b, &Listener::Heard));
  EXPECT_NE(event, TNotifyEvent(&a, &Listener::Other));
  EXPECT_EQ(event.Data(), &a);

  TComponent sender(nullptr);
  event(&sender);
  EXPECT_EQ(a.senders, std::vector<TObject*>{&sender});

  // Clears the object as well as the code, so the result equals a default-built event.
  event = nullptr;
  EXPECT_FALSE(event);
  EXPECT_EQ(event.Data(), nullptr);
  EXPECT_EQ(event, TNotifyEvent());
}

TEST(StringLists, TextAssignAndBounds)
{
  TStringList list;
  // CR LF, LF and a lone CR each end a line, and the final one adds no empty line. Reading Text
  // back writes CR LF after each line, the last included.
  list.SetText("one\r\ntwo\nthree\r");
  EXPECT_EQ(list.ToVector(), (std::vector<std::string>{"one", "two", "three"}));
  EXPECT_EQ(list.Text(), "one\r\ntwo\r\nthree\r\n");
  EXPECT_EQ(list.IndexOf("TWO"), 1);

  TStringList copy;
  copy.Assign(&list);
  list.Put(0, "changed");
  // Assign copied the strings, so the later change to list does not show here.
  EXPECT_EQ(copy[0], "one");

  EXPECT_THROW(list.Put(3, "x"), EListError);
  EXPECT_THROW(list.Get(-1), EListError);
  EXPECT_THROW(list.Delete(3), EListError);
  try {
    list.Put(5, "x");
    ADD_FAILURE() << "no error";
  } catch (const EListError& e) {
    EXPECT_EQ(e.Message(), "List index out of bounds (5)");
  }
}

TEST(StringLists, OnChangeFiresOncePerUpdate)
{
  Listener listener;
  TStringList list;
  list.OnChange = TNotifyEvent(&listener, &Listener::Heard);
  list.Add("a");
  list.SetText("x\ny\nz");
  // One event for Add and one for SetText, although that brings in three lines.
  EXPECT_EQ(listener.senders.size(), 2u);
}

} // namespace
