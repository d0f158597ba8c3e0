/*
 * Describes the panel's published properties and paints the panel. The setters store a value and
 * ask for a repaint only if it changed. Paint then reads the stored values and works from the
 * client edge inwards, with each frame shrinking the rectangle left for the next. What remains is
 * filled with the panel's colour and carries the caption.
 */
#include "vcl/ExtCtrls.h"

#include "vcl/TypInfo.h"

namespace {

const TEnumNames<TBevelCut> BevelNames = {
    {"bvNone", bvNone},
    {"bvLowered", bvLowered},
    {"bvRaised", bvRaised},
    {"bvSpace", bvSpace},
};
// Only these two border styles have names for a panel, although the type is the one forms use.
const TEnumNames<TFormBorderStyle> PanelBorderNames = {{"bsNone", bsNone}, {"bsSingle", bsSingle}};

}

TCustomPanel::TCustomPanel(TComponent* owner) : TCustomControl(owner)
{
  SetControlStyle(
      {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csOpaque, csDoubleClicks, csReplicatable});
  // StaticClassInfo names this colour as the default, so the two are to be changed together.
  SetColor(clBtnFace);
  SetBounds(0, 0, 185, 41);
}

const TClassInfo& TCustomPanel::StaticClassInfo()
{
  using P = TCustomPanel;
  // Built once, on the first call; asking for the parent's info here makes sure that it exists
  // first. No factory is given, unlike for TPanel.
  static const TClassInfo info("TCustomPanel", &TCustomControl::StaticClassInfo(), nullptr,
      {
          {"Color", Prop::Inherited().Default("clBtnFace")},
          {"ParentColor", Prop::Inherited().Default("False")},
          {"BevelInner", Prop::Enum(&P::BevelInner, &P::SetBevelInner, BevelNames).Default("bvNone")},
          {"BevelOuter", Prop::Enum(&P::BevelOuter, &P::SetBevelOuter, BevelNames).Default("bvRaised")},
          {"BevelWidth", Prop::Integer(&P::BevelWidth, &P::SetBevelWidth).Default("1")},
          {"BorderWidth", Prop::Integer(&P::BorderWidth, &P::SetBorderWidth).Default("0")},
          {"BorderStyle", Prop::Enum(&P::BorderStyle, &P::SetBorderStyle, PanelBorderNames).Default("bsNone")},
          {"FullRepaint", Prop::Boolean(&P::FullRepaint, &P::SetFullRepaint).Default("True")},
      });
  return info;
}

const TClassInfo& TPanel::StaticClassInfo()
{
  static const TClassInfo info("TPanel", &TCustomPanel::StaticClassInfo(), FactoryOf<TPanel>(), {});
  return info;
}

void TCustomPanel::SetBevelOuter(TBevelCut value)
{
  if (value != bevel_outer_) {
    bevel_outer_ = value;
    Invalidate();
  }
}

void TCustomPanel::SetBevelInner(TBevelCut value)
{
  if (value != bevel_inner_) {
    bevel_inner_ = value;
    Invalidate();
  }
}

void TCustomPanel::SetBevelWidth(int value)
{
  if (value != bevel_width_) {
    bevel_width_ = value;
    Invalidate();
  }
}

void TCustomPanel::SetBorderWidth(int value)
{
  if (value != border_width_) {
    border_width_ = value;
    Invalidate();
  }
}

void TCustomPanel::SetBorderStyle(TFormBorderStyle value)
{
  if (value != border_style_) {
    border_style_ = value;
    Invalidate();
  }
}

// Draws `width` frame lines inside `rect` and shrinks it by them.
void TCustomPanel::Frame3D(TRect& rect, TColor topColor, TColor bottomColor, int width)
{
  TCanvas* canvas = Canvas();
  // Stops early when the rectangle has no width or height left, so a large border in a small panel
  // draws no more lines than fit.
  for (int i = 0; i < width && rect.Width() > 0 && rect.Height() > 0; ++i) {
    canvas->Brush()->Color = topColor;
    canvas->FillRect(Rect(rect.Left, rect.Top, rect.Right, rect.Top + 1));
    canvas->FillRect(Rect(rect.Left, rect.Top, rect.Left + 1, rect.Bottom));
    // Drawn after the top and left lines, so the top right and bottom left corners take the bottom
    // colour.
    canvas->Brush()->Color = bottomColor;
    canvas->FillRect(Rect(rect.Left, rect.Bottom - 1, rect.Right, rect.Bottom));
    canvas->FillRect(Rect(rect.Right - 1, rect.Top, rect.Right, rect.Bottom));
    rect = Rect(rect.Left + 1, rect.Top + 1, rect.Right - 1, rect.Bottom - 1);
  }
}

void TCustomPanel::Paint()
{
  // Raised means a light top left and a dark bottom right; the colours are swapped otherwise.
  // Without a bevel the rectangle is left unshrunk.
  const auto bevel = [this](TBevelCut cut, TRect& rect) {
    if (cut == bvNone)
      return;
    const bool raised = cut == bvRaised;
    Frame3D(rect, raised ? clBtnHighlight : clBtnShadow, raised ? clBtnShadow : clBtnHighlight, bevel_width_);
  };
  TRect rect = ClientRect();
  if (border_style_ == bsSingle)
    Frame3D(rect, clBlack, clBlack, 1);
  bevel(bevel_outer_, rect);
  // With the panel's own colour on both sides this is a plain gap between the two bevels.
  Frame3D(rect, Color(), Color(), border_width_);
  bevel(bevel_inner_, rect);
  TCanvas* canvas = Canvas();
  canvas->Brush()->Color = Color();
  canvas->FillRect(rect);
  if (Caption().empty())
    return;
  // The font is assigned before the text is measured, since the centring depends on it.
  canvas->Font()->Assign(Font());
  // Lets the text be drawn without a filled box behind it. The style is set back to solid at the
  // end, as fills with this canvas need a solid brush.
  canvas->Brush()->Style = bsClear;
  // A default panel leaves 183 pixels inside its one-pixel bevel, starting at 1. A caption 83 wide
  // then starts at 1 + (183 - 83) / 2 = 51.
  canvas->TextOut(rect.Left + (rect.Width() - canvas->TextWidth(Caption())) / 2,
      rect.Top + (rect.Height() - canvas->TextHeight(Caption())) / 2, Caption());
  canvas->Brush()->Style = bsSolid;
}
