// Definitions that build on others: a form class over its ancestor form's
// definition, and frames placed on a form.

#include "vcl/Resources.h"
#include "vcl/Streaming.h"
#include "vcl/TypInfo.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Names of the parts in the order their Loaded ran. It is shared by all parts in the process, so
// SetUp empties it before each test.
std::vector<std::string> loadedLog;

class TPart : public TComponent {
  VCL_CLASS(TPart)
public:
  using TComponent::TComponent;
  static const TClassInfo& StaticClassInfo()
  {
    static const TClassInfo info(
        "TPart", &TComponent::StaticClassInfo(), FactoryOf<TPart>(), {{"Caption", Prop::String(&TPart::SetCaption)}});
    return info;
  }
  void SetCaption(const std::string& value) { caption = value; }
  // Records the parent separately from the owner, because the two can differ: a part added inside
  // a placed frame has the frame as parent but the form as owner.
  void SetParentComponent(TComponent* value) override { parent = value; }

  std::string caption;
  TComponent* parent = nullptr;

protected:
  // Logs after the base call, so the log shows both the order of the notifications and that each
  // part got just one.
  void Loaded() override
  {
    TComponent::Loaded();
    loadedLog.push_back(Name());
  }
};

class TFramePart : public TPart {
  VCL_CLASS(TFramePart)
public:
  using TPart::TPart;
  static const TClassInfo& StaticClassInfo()
  {
    // The property list is empty because Caption is found through the ancestor's class info, which
    // is how a placed frame can still set it.
    static const TClassInfo info("TFramePart", &TPart::StaticClassInfo(), FactoryOf<TFramePart>(), {});
    return info;
  }
  // Destroys the owned parts while this object is still a complete TFramePart, before the base
  // destructors run.
  ~TFramePart() override { DestroyComponents(); }
};

// Its own definition places one of itself, which would never end.
class TSelfFrame : public TFramePart {
  VCL_CLASS(TSelfFrame)
public:
  using TFramePart::TFramePart;
  static const TClassInfo& StaticClassInfo()
  {
    static const TClassInfo info("TSelfFrame", &TFramePart::StaticClassInfo(), FactoryOf<TSelfFrame>(), {});
    return info;
  }
};

class TBaseRoot : public TPart {
  VCL_CLASS(TBaseRoot)
public:
  using TPart::TPart;
  static const TClassInfo& StaticClassInfo()
  {
    static const TClassInfo info("TBaseRoot", &TPart::StaticClassInfo(), FactoryOf<TBaseRoot>(), {});
    return info;
  }
  ~TBaseRoot() override { DestroyComponents(); }
};

// Has no definition registered under its own name; tests pass its text directly, and only the
// ancestor's comes from the resources.
class TDerivedRoot : public TBaseRoot {
  VCL_CLASS(TDerivedRoot)
public:
  using TBaseRoot::TBaseRoot;
  static const TClassInfo& StaticClassInfo()
  {
    static const TClassInfo info("TDerivedRoot", &TBaseRoot::StaticClassInfo(), FactoryOf<TDerivedRoot>(), {});
    return info;
  }
};

void Register(const char* name, const std::string& text)
{
  // Holds a copy of each text beyond the call, since the argument is a temporary built from a
  // literal.
  static std::vector<std::string> kept;
  kept.push_back(text);
  RegisterResource(name, {reinterpret_cast<const unsigned char*>(kept.back().data()), kept.back().size()});
}

class InheritanceTest : public ::testing::Test {
protected:
  // Runs once, before the first test. Each definition is registered under its class name in
  // capitals, and the class infos are registered so that the texts can name the classes.
  static void SetUpTestSuite()
  {
    for (const TClassInfo* info : {&TPart::StaticClassInfo(), &TFramePart::StaticClassInfo(),
             &TSelfFrame::StaticClassInfo(), &TBaseRoot::StaticClassInfo(), &TDerivedRoot::StaticClassInfo()})
      RegisterClass(*info);
    Register("TBASEROOT",
        "object Base: TBaseRoot\n"
        "  Caption = 'base'\n"
        "  object Part1: TPart\n"
        "    Caption = 'from the ancestor'\n"
        "  end\n"
        "  object Part2: TPart\n"
        "  end\n"
        "end\n");
    Register("TSELFFRAME",
        "object SelfFrame: TSelfFrame\n"
        "  inline Inner: TSelfFrame\n"
        "  end\n"
        "end\n");
    Register("TFRAMEPART",
        "object FramePart: TFramePart\n"
        "  object Label1: TPart\n"
        "    Caption = 'in the frame'\n"
        "  end\n"
        "end\n");
  }
  void SetUp() override { loadedLog.clear(); }

  // Gives null when the component found is not a TPart.
  static TPart* Part(const TComponent& owner, const char* name)
  {
    return dynamic_cast<TPart*>(owner.FindComponent(name));
  }
};

// The ancestor's text creates Part1 and Part2 and sets the root's caption; the derived text then
// renames the root, changes Part1 and adds Part3, making three components. Loaded comes once for
// each, root first, after both texts are read.
TEST_F(InheritanceTest, ReadsTheAncestorsDefinitionFirstThenItsOwnOverIt)
{
  TDerivedRoot root(nullptr);
  ReadComponentText(&root,
      "inherited Derived: TDerivedRoot\n"
      "  inherited Part1: TPart\n"
      "    Caption = 'changed'\n"
      "  end\n"
      "  object Part3: TPart\n"
      "  end\n"
      "end\n");
  EXPECT_EQ(root.Name(), "Derived");
  EXPECT_EQ(root.caption, "base");
  ASSERT_EQ(root.ComponentCount(), 3);
  EXPECT_EQ(Part(root, "Part1")->caption, "changed");
  EXPECT_EQ(Part(root, "Part3")->parent, &root);
  EXPECT_THAT(loadedLog, ElementsAre("Derived", "Part1", "Part2", "Part3"));
  EXPECT_FALSE(Part(root, "Part1")->Loading());
}

// The same class opened with "object" instead of "inherited" stays empty, although its ancestor's
// definition holds two parts.
TEST_F(InheritanceTest, AnObjectRootReadsNoAncestor)
{
  TDerivedRoot root(nullptr);
  ReadComponentText(&root, "object Derived: TDerivedRoot\nend\n");
  EXPECT_EQ(root.ComponentCount(), 0);
}

TEST_F(InheritanceTest, AFailedReadLeavesNothingOfTheAncestorsEither)
{
  const std::pair<std::string, std::string> cases[] = {
      {"inherited Derived: TDerivedRoot\n  inherited Part9: TPart\n  end\nend",
          "Line 2: Derived.Part9: Ancestor for 'Part9' not found"},
      {"inherited Derived: TDerivedRoot\n  inherited Part1: TFramePart\n  end\nend",
          "Line 2: Derived.Part1: Class TPart expected, found TFramePart"},
      {"inherited Derived: TDerivedRoot\n  object Part1: TPart\n  end\nend",
          "Line 2: Derived.Part1: A component named Part1 already exists"},
  };
  for (const auto& [text, expected] : cases) {
    TDerivedRoot root(nullptr);
    try {
      ReadComponentText(&root, text);
      ADD_FAILURE() << "no error: " << text;
    } catch (const EReadError& error) {
      EXPECT_THAT(error.Message(), HasSubstr(expected));
    }
    // Part1 and Part2 from the ancestor must be gone too, and the root must no longer count as
    // loading.
    EXPECT_EQ(root.ComponentCount(), 0) << text;
    EXPECT_FALSE(root.Loading());
  }
}

// Each frame owns its own Label1, so two frames on one form do not clash, and a change made
// through FramePart1 leaves the label of FramePart2 as defined.
TEST_F(InheritanceTest, AnInlineFrameReadsItsOwnDefinitionThenTheFormsChanges)
{
  TBaseRoot root(nullptr);
  ReadComponentText(&root,
      "object Form1: TBaseRoot\n"
      "  inline FramePart1: TFramePart\n"
      "    Caption = 'placed'\n"
      "    inherited Label1: TPart\n"
      "      Caption = 'changed on the form'\n"
      "    end\n"
      "    object Extra: TPart\n"
      "    end\n"
      "  end\n"
      "  inline FramePart2: TFramePart\n"
      "  end\n"
      "end\n");
  TPart* frame = Part(root, "FramePart1");
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->caption, "placed");
  EXPECT_EQ(frame->parent, &root);
  EXPECT_EQ(Part(*frame, "Label1")->caption, "changed on the form");
  EXPECT_EQ(Part(*Part(root, "FramePart2"), "Label1")->caption, "in the frame");
  // Extra is written inside the frame's block but belongs to the form, so it is looked up in root
  // while its parent is the frame.
  EXPECT_EQ(Part(root, "Extra")->parent, frame);
  EXPECT_FALSE(frame->Loading());
  EXPECT_FALSE(Part(*frame, "Label1")->Loading());
}

TEST_F(InheritanceTest, AFrameCannotBePlacedInsideItsOwnDefinition)
{
  TBaseRoot root(nullptr);
  try {
    ReadComponentText(&root, "object Form1: TBaseRoot\n  inline Outer: TSelfFrame\n  end\nend\n");
    ADD_FAILURE() << "read";
  } catch (const EReadError& error) {
    EXPECT_THAT(error.Message(),
        HasSubstr("Line 2: SelfFrame.Inner: Class TSelfFrame cannot be placed inside its own definition"));
  }
  EXPECT_EQ(root.ComponentCount(), 0);
}

} // namespace
