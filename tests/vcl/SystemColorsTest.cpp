/*
 * Checks that the layer's system colours come from the application's palette or, when switched,
 * from a fixed classic scheme. Both settings are global to the application, so the fixture turns
 * the classic scheme off before each test and puts scheme and palette back afterwards. The test
 * palette gives its roles different colours, so that a system colour mapped to the wrong role
 * yields a wrong number, and FromRgb converts the expected values for comparison.
 */
#include "support/MakeControl.h"
#include "vcl/Forms.h"
#include "vcl/Graphics.h"
#include "vcl/StdCtrls.h"
#include "vcl/qt/Native.h"

#include <QApplication>
#include <QBackingStore>
#include <QPalette>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A palette whose every role has a colour of its own, dark faces with
// light text as a dark theme has them.
QPalette DistinctDarkPalette()
{
  QPalette palette;
  const auto set = [&](QPalette::ColorRole role, QRgb rgb) { palette.setColor(QPalette::All, role, QColor(rgb)); };
  set(QPalette::Window, 0x202122);
  set(QPalette::WindowText, 0xF0F1F2);
  set(QPalette::Base, 0x303132);
  set(QPalette::Text, 0xE0E1E2);
  set(QPalette::Button, 0x404142);
  set(QPalette::ButtonText, 0xD0D1D2);
  set(QPalette::Highlight, 0x1060A0);
  set(QPalette::HighlightedText, 0xFAFBFC);
  set(QPalette::Light, 0x707172);
  set(QPalette::Midlight, 0x505152);
  set(QPalette::Dark, 0x101112);
  set(QPalette::Shadow, 0x080909);
  set(QPalette::ToolTipBase, 0x3A3B3C);
  set(QPalette::ToolTipText, 0xC0C1C2);
  // Has to follow the calls above, because setting Text for All writes the disabled group too.
  // clGrayText is expected to give this colour.
  palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0x8A8B8C));
  return palette;
}

// Rebuilds the colour channel by channel, since a QRgb number cannot be used as a TColor directly.
// Alpha is dropped, so 0xFF202122 and 0x202122 give the same result.
TColor FromRgb(QRgb rgb)
{
  return RGB(qRed(rgb), qGreen(rgb), qBlue(rgb));
}

// The suites run with the classic scheme fixed; these follow the desktop's
// palette, and leave the application's as they found it.
class SystemColors : public ::testing::Test {
protected:
  SystemColors() : saved_(QApplication::palette()) { SetClassicSystemColors(false); }
  // Runs even when a test stops at a failed ASSERT, so later suites get their settings back.
  ~SystemColors() override
  {
    QApplication::setPalette(saved_);
    SetClassicSystemColors(true);
  }

private:
  QPalette saved_;
};

TEST_F(SystemColors, ResolveThroughTheDesktopsPalette)
{
  QApplication::setPalette(DistinctDarkPalette());
  const struct {
    TColor system;
    QRgb expected;
  } cases[] = {
      {clBtnFace, 0x202122},
      {clBtnText, 0xD0D1D2},
      {clWindow, 0x303132},
      {clWindowText, 0xE0E1E2},
      {clHighlight, 0x1060A0},
      {clHighlightText, 0xFAFBFC},
      {clBtnShadow, 0x101112},
      {clBtnHighlight, 0x707172},
      {cl3DDkShadow, 0x080909},
      {cl3DLight, 0x505152},
      {clGrayText, 0x8A8B8C},
      {clInfoBk, 0x3A3B3C},
      {clInfoText, 0xC0C1C2},
      {clMenu, 0x202122},
      {clMenuText, 0xF0F1F2},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ColorToRGB(c.system), FromRgb(c.expected)) << std::hex << c.system;
}

TEST_F(SystemColors, NamedColoursStayAsTheyAre)
{
  QApplication::setPalette(DistinctDarkPalette());
  for (const TColor color : {clWhite, clYellow, clBlack, RGB(1, 2, 3), TColor{14540253}})
    EXPECT_EQ(ColorToRGB(color), color);
  EXPECT_EQ(ColorToRGB(clSystemColor | 1), clBlack) << "a system colour the layer does not name";
  EXPECT_EQ(StringToColor("clInfoBk"), clInfoBk);
  EXPECT_EQ(StringToColor("cl3DDkShadow"), cl3DDkShadow);
}

TEST_F(SystemColors, TheClassicSchemeCanBeFixed)
{
  QApplication::setPalette(DistinctDarkPalette());
  SetClassicSystemColors(true);
  EXPECT_EQ(ColorToRGB(clBtnFace), RGB(212, 208, 200));
  EXPECT_EQ(ColorToRGB(clWindow), clWhite);
  EXPECT_EQ(ColorToRGB(clWindowText), clBlack);
  EXPECT_EQ(ColorToRGB(clInfoBk), RGB(255, 255, 225));
  // The dark palette stayed in place all along, so switching the scheme off is enough to bring its
  // colours back.
  SetClassicSystemColors(false);
  EXPECT_EQ(ColorToRGB(clBtnFace), FromRgb(0x202122));
}

// A shown form and its memo take the new colours when the desktop's palette
// changes under them.
TEST_F(SystemColors, ShownWindowsFollowAChangeOfTheme)
{
  TForm form(nullptr);
  form.SetClientWidth(120);
  form.SetClientHeight(80);
  auto* memo = Make<TMemo>(&form, "Memo");
  // Starts at x = 60, which leaves the point (10, 10) sampled below on the bare face of the form.
  memo->SetBounds(60, 10, 50, 50);
  form.Show();
  ASSERT_TRUE(QTest::qWaitFor([&form] { return form.Painted(); }));
  QWidget* client = form.Native()->Client();
  const auto faceShown = [client] {
    // Reads the pixel that was really painted. The store belongs to the top-level window, hence
    // the mapping from client coordinates; the cast requires a platform that paints into a QImage.
    const auto& store = *static_cast<QImage*>(client->backingStore()->paintDevice());
    return FromRgb(store.pixel(client->mapTo(client->window(), QPoint(10, 10))));
  };
  // If the face already had the test colour, the wait below would prove nothing.
  ASSERT_NE(faceShown(), FromRgb(0x202122));

  QApplication::setPalette(DistinctDarkPalette());
  // Repainting needs the event loop, so the new colour is waited for.
  EXPECT_TRUE(QTest::qWaitFor([&] { return faceShown() == FromRgb(0x202122); })) << std::hex << faceShown();
  const QPalette editor = memo->Native()->Window()->palette();
  // rgb() includes the alpha byte, FF for an opaque colour.
  EXPECT_EQ(editor.color(QPalette::Base).rgb(), 0xFF303132);
  EXPECT_EQ(editor.color(QPalette::Text).rgb(), 0xFFE0E1E2);
}

} // namespace
