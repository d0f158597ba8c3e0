/*
 * Builds the main form and compares the result with values written out here, then checks the
 * application's window icon against a reference picture. The form is inspected through its
 * components, from properties to menu captions to click handlers, without being shown by the test.
 */
#include "app/template.h"
#include "support/MenuCaptions.h"

#include <QApplication>
#include <QIcon>
#include <QImage>

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(MainForm, IsBuiltFromItsStoredDefinition)
{
  // Null is passed as the owner, so the unique_ptr alone deletes the form.
  auto form = std::make_unique<TMainForm>(nullptr);
  EXPECT_EQ(form->Name(), "MainForm");
  EXPECT_EQ(form->Caption(), "Setup");
  EXPECT_EQ(form->BoundsRect(), Bounds(351, 96, 831, 645));
  EXPECT_EQ(form->Align(), alClient);
  EXPECT_EQ(form->WindowState(), wsMaximized);
  EXPECT_EQ(form->Color(), clWhite);
  EXPECT_EQ(form->Font()->Height(), -11);
  EXPECT_EQ(form->Font()->Name(), "MS Sans Serif");
  EXPECT_FALSE(form->Loading());

  // A fatal check, because the lines below dereference the menu.
  ASSERT_NE(form->MainMenu1, nullptr);
  EXPECT_EQ(form->Menu(), form->MainMenu1);
  TMenuItem* bar = form->MainMenu1->Items();
  EXPECT_EQ(Captions(bar), (std::vector<std::string>{"&File", "&Help"}));
  EXPECT_EQ(bar->Items(0), form->File1);
  EXPECT_EQ(Captions(form->File1), std::vector<std::string>{"&Exit"});
  EXPECT_EQ(Captions(form->Help1), (std::vector<std::string>{"H&ow to use this program", "&Technical Support"}));
  EXPECT_EQ(form->Howtousethisprogram1->Name(), "Howtousethisprogram1");

  EXPECT_EQ(form->Exit2->OnClick, TNotifyEvent(form.get(), &TMainForm::Exit2Click));
  EXPECT_EQ(form->Howtousethisprogram1->OnClick, TNotifyEvent(form.get(), &TMainForm::Howtousethisprogram1Click));
  EXPECT_EQ(form->TechnicalSupport1->OnClick, TNotifyEvent(form.get(), &TMainForm::TechnicalSupport1Click));
  EXPECT_EQ(form->OnCreate, TNotifyEvent(form.get(), &TMainForm::FormCreate));
}

// The installed PNG is the icon file converted by an image tool, so it tells
// what the program's own reading of the file must show.
TEST(MainForm, WindowIconShowsTheIconFilesPixels)
{
  // Both pictures are brought to ARGB32, so that equal pixels compare as equal numbers.
  const QImage expected = QImage(MAINICON_PNG_PATH).convertToFormat(QImage::Format_ARGB32);
  ASSERT_FALSE(expected.isNull());
  const QImage shown =
      QApplication::windowIcon().pixmap(expected.size()).toImage().convertToFormat(QImage::Format_ARGB32);
  // The loop reads both images at the same coordinates, so differing sizes must stop the test
  // here.
  ASSERT_EQ(shown.size(), expected.size());
  int differing = 0;
  for (int y = 0; y < expected.height(); ++y)
    for (int x = 0; x < expected.width(); ++x) {
      const QRgb want = expected.pixel(x, y);
      const QRgb got = shown.pixel(x, y);
      // Alpha must match everywhere, colour only where something is visible: 0x00FFFFFF equals
      // 0x00000000, but 0x80FF0000 differs from 0x80FE0000.
      if (qAlpha(want) != qAlpha(got) || (qAlpha(want) != 0 && (want & 0xFFFFFF) != (got & 0xFFFFFF)))
        ++differing;
    }
  EXPECT_EQ(differing, 0);
}

} // namespace
