#pragma once

#include "vcl/ExtCtrls.h"
#include "vcl/Graphics.h"
#include "vcl/Menus.h"

class TBoardHighlight;

// Delivered to a board image to open and pin its First highlight's popup.
constexpr UINT WM_SHOWFIRST = WM_USER + 162;

// Shows the card's photograph and carries the highlights, placed in the
// photograph's own coordinates. At run time it centres itself in its parent
// at every paint; its first paint records where it was designed.
class TBoardImage : public TCustomPanel {
  VCL_CLASS(TBoardImage)
public:
  explicit TBoardImage(TComponent* owner);
  ~TBoardImage() override;
  static const TClassInfo& StaticClassInfo();

  // Neither is owned; each is forgotten when it is freed.
  TBoardHighlight* First() const { return FFirst; }
  void SetFirst(TBoardHighlight* value);
  TMainMenu* Menu() const { return FMenu; }
  void SetMenu(TMainMenu* value);
  bool CenterOnForm = true;

  bool Scale() const { return FScale; }
  void SetScale(bool value);
  bool Center() const { return FCenter; }
  void SetCenter(bool value);
  bool Stretch() const { return FStretch; }
  void SetStretch(bool value);
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool value);
  TPicture* Picture() const { return FPicture.get(); }
  void SetPicture(TPicture* value) { FPicture->Assign(value); }

  HPALETTE GetPalette() const;
  // Announced as the photograph it shows.
  std::string AccessibleName() const override { return "Photograph of the card"; }
  TAccessibleRole AccessibleRole() const override { return arGraphic; }
  bool CanAutoSize(int& newWidth, int& newHeight) override;

  double Aspect() const { return FAspect; }
  bool Placed() const { return FPlaced; }
  int DesignLeft() const { return FDesignLeft; }
  int DesignTop() const { return FDesignTop; }

  void Dispatch(TMessage& message) override;
  // Tab and the arrow keys walk the highlights in the order of their menu
  // items, linked members in the order they were created, and those
  // without an item last.
  void GetGraphicTabList(std::vector<TGraphicControl*>& list) const override;
  // Draws what the board paints under `area` of its client area, its
  // highlights aside, into `bitmap`: the highlights' background, taken
  // from the photograph itself rather than read back from the window.
  void DrawUnder(TBitmap& bitmap, const TRect& area);

protected:
  void Notification(TComponent* component, TOperation operation) override;
  void Paint() override;
  void WMShowFirst(TMessage& message);

private:
  void ApplyPicture(TObject* sender);
  void DrawFace(TCanvas& canvas);
  bool NotifyPaletteChange();
  TRect PictureRect() const;

  TBoardHighlight* FFirst = nullptr;
  TMainMenu* FMenu = nullptr;
  std::unique_ptr<TPicture> FPicture;
  bool FScale = true;
  bool FCenter = false;
  bool FStretch = false;
  bool FTransparent = false;
  bool FPainting = false;
  double FAspect = 1.0;
  bool FPlaced = false;
  int FDesignLeft = 0;
  int FDesignTop = 0;
};
