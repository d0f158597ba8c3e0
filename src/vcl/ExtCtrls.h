/*
 * Declares a panel that draws its own frame and caption from a handful of stored settings.
 * Painting and the setters for the frame are independent of the window system, while
 * SetFullRepaint and InitializeNative reach the native widget. TPanel adds no state or behaviour,
 * only a class description of its own.
 */
#pragma once

#include "vcl/Controls.h"
#include "vcl/Forms.h"

enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };

// A container that paints a background, bevels and a centred caption.
class TCustomPanel : public TCustomControl {
  VCL_CLASS(TCustomPanel)
public:
  explicit TCustomPanel(TComponent* owner);
  static const TClassInfo& StaticClassInfo();

  TBevelCut BevelOuter() const { return bevel_outer_; }
  void SetBevelOuter(TBevelCut value);
  TBevelCut BevelInner() const { return bevel_inner_; }
  void SetBevelInner(TBevelCut value);
  int BevelWidth() const { return bevel_width_; }
  void SetBevelWidth(int value);
  int BorderWidth() const { return border_width_; }
  void SetBorderWidth(int value);
  TFormBorderStyle BorderStyle() const { return border_style_; }
  void SetBorderStyle(TFormBorderStyle value);
  // Whether a resize repaints the whole panel, or only what it uncovers.
  bool FullRepaint() const { return full_repaint_; }
  void SetFullRepaint(bool value);

protected:
  void Paint() override;
  void InitializeNative() override;

private:
  void Frame3D(TRect& rect, TColor topColor, TColor bottomColor, int width);
  // These initial values match the defaults listed in StaticClassInfo; a change to one side needs
  // the same change on the other.
  TBevelCut bevel_outer_ = bvRaised;
  TBevelCut bevel_inner_ = bvNone;
  int bevel_width_ = 1;
  int border_width_ = 0;
  TFormBorderStyle border_style_ = bsNone;
  bool full_repaint_ = true;
};

class TPanel : public TCustomPanel {
  VCL_CLASS(TPanel)
public:
  using TCustomPanel::TCustomPanel;
  static const TClassInfo& StaticClassInfo();
};
