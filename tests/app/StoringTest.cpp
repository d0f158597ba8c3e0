// The main form written back: the program's own definition, as the designer
// wrote it.

#include "vcl/Storing.h"
#include "app/template.h"
#include "support/StoredTree.h"
#include "vcl/Resources.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

namespace {

using ::testing::IsEmpty;

Definition::ObjectNode ProgramDefinition()
{
  const TResourceData data = FindResource("TMAINFORM");
  return Definition::Parse(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
}

// Every property in the designer's order, defaults left out, the handlers
// and references by name, the picture byte for byte, the menus and the
// supporter after the controls, their design positions last.
TEST(MainFormStoring, StoresTheDefinitionItWasReadFrom)
{
  auto form = std::make_unique<TMainForm>(nullptr);
  const Definition::ObjectNode stored = StoreComponent(*form);
  const Definition::ObjectNode read = ProgramDefinition();
  EXPECT_THAT(TreeDifferences(stored, read), IsEmpty());
  EXPECT_TRUE(Definition::SameTree(stored, read));
}

// Read again into the same form, what was stored gives the same components.
TEST(MainFormStoring, StoredDefinitionReadsBackToTheSameComponents)
{
  auto form = std::make_unique<TMainForm>(nullptr);
  const Definition::ObjectNode stored = StoreComponent(*form);
  form->DestroyComponents();
  ReadComponentTree(form.get(), stored);
  EXPECT_THAT(TreeDifferences(StoreComponent(*form), stored), IsEmpty());
  EXPECT_NE(form->BoardImage1, nullptr);
  EXPECT_EQ(form->Menu(), form->MainMenu1);
}

} // namespace
