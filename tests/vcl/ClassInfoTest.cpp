/*
 * Reads definition text into a form and checks what arrives: the properties of the controls on the
 * one hand, the refusal of numbers out of range on the other. The form's class is registered
 * first, then ReadComponentText fills an existing form and creates the controls the text names.
 * One test looks those controls up by name and reads them back; the other builds a three-level
 * definition for each row of a table and expects either a clean read or one exact error message.
 */
#include "vcl/ComCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "vcl/Streaming.h"
#include "vcl/TypInfo.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using ::testing::ElementsAre;

// Only the root's class is registered by the test: the controls come from
// their units' registrations.
constexpr std::string_view Definition = R"(object SetupForm: TForm
  object OkButton: TButton
    Left = 10
    Top = 20
    Width = 73
    Caption = 'OK'
    Default = True
    Cancel = True
    TabOrder = 0
  end
  object InfoMemo: TMemo
    Lines.Strings = (
      'first'
      'second')
    ReadOnly = True
    ScrollBars = ssVertical
    WordWrap = False
  end
  object Title: TLabel
    Caption = 'Heading'
    Alignment = taCenter
    Transparent = True
  end
  object HelpRich: TRichEdit
    Lines.Strings = (
      'plain')
    PlainText = True
  end
  object Status: TStatusBar
    SimplePanel = True
    SimpleText = 'Ready'
    SizeGrip = False
  end
end
)";

// A missing component and one of another class both give null and a recorded failure. EXPECT does
// not stop the test, so callers ASSERT on the result before they use it.
template <typename T>
T* Find(TComponent& root, std::string_view name)
{
  auto* found = dynamic_cast<T*>(root.FindComponent(name));
  EXPECT_NE(found, nullptr) << name;
  return found;
}

TEST(ClassInfo, DefinitionCreatesTheControlsWithTheirProperties)
{
  RegisterClass(TForm::StaticClassInfo());
  TForm form(nullptr);
  ReadComponentText(&form, Definition);

  const TButton* button = Find<TButton>(form, "OkButton");
  ASSERT_NE(button, nullptr);
  // The definition gives no Height, so the 25 is the button's own default; 10, 20 and 73 come from
  // the text.
  EXPECT_EQ(button->BoundsRect(), Bounds(10, 20, 73, 25));
  EXPECT_EQ(button->Caption(), "OK");
  EXPECT_TRUE(button->Default());
  EXPECT_TRUE(button->Cancel());
  EXPECT_EQ(button->Parent(), &form);

  const TMemo* memo = Find<TMemo>(form, "InfoMemo");
  ASSERT_NE(memo, nullptr);
  EXPECT_THAT(memo->Lines()->ToVector(), ElementsAre("first", "second")) << "naming while loading sets no text";
  EXPECT_TRUE(memo->ReadOnly());
  EXPECT_EQ(memo->ScrollBars(), ssVertical);
  EXPECT_FALSE(memo->WordWrap());

  const TLabel* label = Find<TLabel>(form, "Title");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->Caption(), "Heading") << "not the name, which a caption follows while equal";
  EXPECT_EQ(label->Alignment(), taCenter);
  EXPECT_TRUE(label->Transparent());
  TCanvas measure;
  // No Width is stored either: it has to come from measuring the caption, here repeated with a
  // fresh canvas and its default font.
  EXPECT_EQ(label->Width(), measure.TextWidth("Heading")) << "sized once loaded";

  const TRichEdit* rich = Find<TRichEdit>(form, "HelpRich");
  ASSERT_NE(rich, nullptr);
  EXPECT_TRUE(rich->PlainText());
  EXPECT_THAT(rich->Lines()->ToVector(), ElementsAre("plain"));

  const TStatusBar* bar = Find<TStatusBar>(form, "Status");
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->SimplePanel());
  EXPECT_EQ(bar->SimpleText(), "Ready");
  EXPECT_FALSE(bar->SizeGrip());
}

// A value past a limit is refused on its line; the limit itself is read.
TEST(ClassInfo, PositionsAndSizesAreReadUpToTheirLimits)
{
  RegisterClass(TForm::StaticClassInfo());
  struct Case {
    const char* property;
    int value;
    const char* refusedOutside;
  };
  // A null third field means the value must be read; otherwise it is the range that the error
  // message quotes.
  const Case cases[] = {
      {"Left", -32767, nullptr},
      {"Left", -32768, "-32767 to 32767"},
      {"Top", 32767, nullptr},
      {"Top", 32768, "-32767 to 32767"},
      {"Width", 5120, nullptr},
      {"Width", 5121, "0 to 5120"},
      {"Width", -1, "0 to 5120"},
      {"Height", 0, nullptr},
      {"Height", 5121, "0 to 5120"},
      {"ClientWidth", 5121, "0 to 5120"},
      {"ClientHeight", -1, "0 to 5120"},
      {"Constraints.MinHeight", 5120, nullptr},
      {"Constraints.MaxWidth", 5121, "0 to 5120"},
      {"Font.Height", -5120, nullptr},
      {"Font.Height", -5121, "-5120 to 5120"},
      {"Font.Size", 3840, nullptr},
      {"Font.Size", 3841, "-3840 to 3840"},
  };
  for (const Case& c : cases) {
    const std::string line = std::string(c.property) + " = " + std::to_string(c.value);
    SCOPED_TRACE(line);
    // A fresh form for each row keeps one row's OkButton out of the next, where the same name
    // would clash.
    TForm form(nullptr);
    try {
      ReadComponentText(&form, "object SetupForm: TForm\n  object OkButton: TButton\n    " + line + "\n  end\nend\n");
      // Reached when reading raised nothing, so a row that expects a refusal fails here.
      EXPECT_EQ(c.refusedOutside, nullptr);
    } catch (const EReadError& error) {
      ASSERT_NE(c.refusedOutside, nullptr) << error.Message();
      EXPECT_EQ(error.Message(),
          "Line 3: SetupForm.OkButton." + std::string(c.property) + ": " + std::to_string(c.value) +
              " is out of range (" + c.refusedOutside + ")");
    }
  }
}

} // namespace
