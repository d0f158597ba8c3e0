#pragma once

#include "vcl/Controls.h"
#include "vcl/Graphics.h"
#include "vcl/Menus.h"

#include <memory>
#include <string>

enum THighlightType { htOptions, htSettings, htCalibration };

// A coloured ellipse over a spot of the board photograph, blended into the
// picture behind it. Three looks are rendered in advance: idle, lit (the
// group is entered or its popup active) and hot (both).
class TBoardHighlight : public TGraphicControl {
  VCL_CLASS(TBoardHighlight)
public:
  explicit TBoardHighlight(TComponent* owner);
  ~TBoardHighlight() override;
  static const TClassInfo& StaticClassInfo();

  bool CreatePopup = true;
  THighlightType HighlightType() const { return FHighlightType; }
  void ApplyHighlightType(THighlightType value);
  const std::string& Title() const { return FTitle; }
  void ApplyTitle(const std::string& value);

  static std::string StripAmpersands(std::string s);
  static std::string MakeNameStem(std::string s);

  void Paint() override;
  void RenderImages();

  TColor RingColor() const { return FRingColor; }
  float IdleIntensity() const { return FIdleIntensity; }
  float HotIntensity() const { return FHotIntensity; }
  float LitIntensity() const { return FLitIntensity; }
  const std::string& PopupCaption() const { return FPopupCaption; }
  const std::string& NameStem() const { return FNameStem; }
  bool IsShowing() const { return FShowing; }
  bool PopupActive() const { return FPopupActive; }
  bool Prepared() const { return FPrepared; }
  TMainMenu* BoardMenu() const { return FBoardMenu; }
  const TBitmap& IdleBitmap() const { return *FIdleBitmap; }
  const TBitmap& HotBitmap() const { return *FHotBitmap; }
  const TBitmap& LitBitmap() const { return *FLitBitmap; }

protected:
  void PrepareFirstPaint();
  void RegisterMenuItem();
  TBitmap* ShownImage() const;

  std::unique_ptr<TBitmap> FIdleBitmap;
  std::unique_ptr<TBitmap> FHotBitmap;
  std::unique_ptr<TBitmap> FLitBitmap;
  float FIdleIntensity = 0.5f;
  float FHotIntensity = 1.0f;
  float FLitIntensity = 0.75f;
  TColor FRingColor = 0x00FFFF;
  THighlightType FHighlightType = htOptions;
  bool FShowing = false;
  std::string FTitle;
  std::string FPopupCaption;
  std::string FNameStem;
  TMainMenu* FBoardMenu = nullptr;
  bool FPrepared = false;
  bool FPinned = false;
  bool FPopupActive = false;

private:
  void SetCreatePopup(bool value) { CreatePopup = value; }
};

// Blends the inscribed ellipse into a 32-bit bitmap that holds the
// background; MaxX and MaxY are its width and height less 1.
void RenderRing(TBitmap& bitmap, int MaxX, int MaxY, float Intensity, TColor Color, bool Hot);
