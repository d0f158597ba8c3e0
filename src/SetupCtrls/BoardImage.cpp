/*
 * Shows a picture on a panel and lends the same drawing to the highlights that lie on it. A change
 * of the picture or of a display flag ends in ApplyPicture, which brings the aspect, size, opaque
 * style and palette up to date and asks for a repaint. Paint settles the position and size first
 * and then draws through DrawFace; DrawUnder runs DrawFace on a bitmap, so a highlight's
 * background matches what the panel shows. The image also orders its highlights for the keyboard
 * and can open the popup of the First one on a message.
 */
#include "SetupCtrls/BoardImage.h"

#include "SetupCtrls/BoardHighlight.h"
#include "vcl/TypInfo.h"

#include <algorithm>
#include <tuple>
#include <utility>

TBoardImage::TBoardImage(TComponent* owner) : TCustomPanel(owner), FPicture(std::make_unique<TPicture>())
{
  SetControlStyle(TControlStyle(ControlStyle()).Include(csReplicatable));
  FPicture->OnChange = TNotifyEvent(this, &TBoardImage::ApplyPicture);
  SetHeight(105);
  SetWidth(105);
  FAspect = 1.0;
  SetAutoSize(true);
  FScale = true;
  FMenu = nullptr;
  CenterOnForm = true;
  FPlaced = false;
  SetStretch(false);
  // The keyboard reaches the highlights through the image.
  SetTabStop(true);
}

TBoardImage::~TBoardImage()
{
  FPicture.reset();
}

void TBoardImage::SetFirst(TBoardHighlight* value)
{
  ReplaceReference(FFirst, value);
}

void TBoardImage::SetMenu(TMainMenu* value)
{
  ReplaceReference(FMenu, value);
}

void TBoardImage::Notification(TComponent* component, TOperation operation)
{
  TCustomPanel::Notification(component, operation);
  if (operation != opRemove)
    return;
  // Without this a freed highlight would stay in FFirst, and WMShowFirst, which tests only for
  // null, would call into it.
  if (component == FFirst)
    FFirst = nullptr;
  if (component == FMenu)
    FMenu = nullptr;
}

namespace {

// The picture as the library stores it: the graphic's class name, then its
// data; an empty picture is not written.
TProperty PictureData()
{
  return TProperty(
      [](TPersistent& instance, const TValue& value, TReadContext&) {
        if (value.kind != TValue::Kind::Binary)
          throw EReadError("Binary data expected");
        static_cast<TBoardImage&>(instance).Picture()->LoadFromData(value.bytes);
      },
      [](const TPersistent& instance, TWriteContext&) -> std::optional<TValue> {
        const TPicture& picture = *static_cast<const TBoardImage&>(instance).Picture();
        if (picture.Graphic() == nullptr)
          return std::nullopt;
        return BinaryValue(picture.SaveToData());
      });
}

}

const TClassInfo& TBoardImage::StaticClassInfo()
{
  using B = TBoardImage;
  // The defaults given for AutoSize, CenterOnForm, Scale and Stretch repeat what the constructor
  // sets, so a change in one place needs the same change in the other.
  static const TClassInfo info("TBoardImage", &TCustomPanel::StaticClassInfo(), FactoryOf<TBoardImage>(),
      {
          {"First", Prop::Reference(&B::First, &B::SetFirst)},
          {"Menu", Prop::Reference(&B::Menu, &B::SetMenu)},
          {"Align", Prop::Inherited()},
          {"Anchors", Prop::Inherited()},
          {"AutoSize", Prop::Inherited().Default("True")},
          {"Center", Prop::Boolean(&B::Center, &B::SetCenter).Default("False")},
          {"CenterOnForm", Prop::Field(&B::CenterOnForm).Default("True")},
          {"Constraints", Prop::Inherited()},
          {"Enabled", Prop::Inherited()},
          {"ParentShowHint", Prop::Inherited()},
          {"Picture.Data", PictureData()},
          {"PopupMenu", Prop::Inherited()},
          {"Scale", Prop::Boolean(&B::Scale, &B::SetScale).Default("True")},
          {"ShowHint", Prop::Inherited()},
          {"Stretch", Prop::Boolean(&B::Stretch, &B::SetStretch).Default("False")},
          {"Transparent", Prop::Boolean(&B::Transparent, &B::SetTransparent).Default("False")},
          {"Visible", Prop::Inherited()},
          {"OnClick", Prop::Inherited()},
          {"OnDblClick", Prop::Inherited()},
          {"OnMouseDown", Prop::Inherited()},
          {"OnMouseMove", Prop::Inherited()},
          {"OnMouseUp", Prop::Inherited()},
      },
      PublishedByEveryControl());
  return info;
}

void TBoardImage::SetScale(bool value)
{
  if (value != FScale) {
    FScale = value;
    ApplyPicture(this);
  }
}

void TBoardImage::SetCenter(bool value)
{
  if (value != FCenter) {
    FCenter = value;
    ApplyPicture(this);
  }
}

void TBoardImage::SetStretch(bool value)
{
  if (value != FStretch) {
    FStretch = value;
    ApplyPicture(this);
  }
}

void TBoardImage::SetTransparent(bool value)
{
  if (value != FTransparent) {
    FTransparent = value;
    ApplyPicture(this);
  }
}

HPALETTE TBoardImage::GetPalette() const
{
  return FPicture->Graphic() != nullptr ? FPicture->Graphic()->Palette() : 0;
}

void TBoardImage::ApplyPicture(TObject*)
{
  // An empty picture keeps the last aspect, which also avoids a division by zero. The aspect is
  // height over width: 400 by 300 gives 0.75.
  if (FPicture->Width() > 0 && FPicture->Height() > 0) {
    FAspect = static_cast<double>(static_cast<long double>(FPicture->Height()) / FPicture->Width());
    if (AutoSize())
      SetBounds(Left(), Top(), FPicture->Width(), FPicture->Height());
  }
  TGraphic* graphic = FPicture->Graphic();
  TControlStyle style = ControlStyle();
  if (graphic == nullptr) {
    SetControlStyle(style.Exclude(csOpaque));
  } else {
    if (!InheritsFrom<TMetafile>(graphic) && !InheritsFrom<TIcon>(graphic))
      graphic->SetTransparent(FTransparent);
    // Opaque means that the picture covers the whole control. Unstretched, a picture 200 wide in a
    // control 300 wide leaves a strip of 100 bare, so the style is taken away and the background
    // gets painted.
    const bool opaque =
        !graphic->Transparent() && (FStretch || (graphic->Width() >= Width() && graphic->Height() >= Height()));
    SetControlStyle(opaque ? style.Include(csOpaque) : style.Exclude(csOpaque));
    if (NotifyPaletteChange() && FPainting)
      Update();
  }
  // Invalidating during a paint would ask for the next one at once, and the control could go on
  // repainting.
  if (!FPainting)
    Invalidate();
}

bool TBoardImage::NotifyPaletteChange()
{
  if (!Visible() || Loading())
    return false;
  TGraphic* graphic = FPicture->Graphic();
  if (graphic == nullptr || !graphic->PaletteModified())
    return false;
  if (graphic->Palette() == 0) {
    graphic->SetPaletteModified(false);
    return false;
  }
  TCustomForm* form = GetParentForm(this);
  // The modified mark stays set here, so a later call can try again once the form is active and
  // has a handle.
  if (form == nullptr || !form->Active() || !form->HandleAllocated())
    return false;
  // During a paint the form is told at once, before drawing goes on; otherwise the message can
  // wait in the queue.
  if (FPainting)
    form->Perform(WM_QUERYNEWPALETTE, 0, 0);
  else
    PostMessage(form->Handle(), WM_QUERYNEWPALETTE, 0, 0);
  graphic->SetPaletteModified(false);
  return true;
}

TRect TBoardImage::PictureRect() const
{
  if (FStretch)
    return ClientRect();
  // Stretching goes before centring. A picture larger than the control gets a negative offset and
  // loses the same on both sides: 140 wide in 100 starts at -20.
  if (FCenter)
    return Bounds(
        (Width() - FPicture->Width()) / 2, (Height() - FPicture->Height()) / 2, FPicture->Width(), FPicture->Height());
  return Rect(0, 0, FPicture->Width(), FPicture->Height());
}

bool TBoardImage::CanAutoSize(int& newWidth, int& newHeight)
{
  // In the designer an empty picture leaves the proposed size alone, as the control would
  // otherwise shrink to nothing and could not be picked.
  if (Designing() && (FPicture->Width() <= 0 || FPicture->Height() <= 0))
    return true;
  if (Align() == alNone || Align() == alLeft || Align() == alRight)
    newWidth = FPicture->Width();
  if (Align() == alNone || Align() == alTop || Align() == alBottom)
    newHeight = FPicture->Height();
  return true;
}

void TBoardImage::Paint()
{
  // Recorded once, before the centring below moves the image. The highlights' PlacePopup measures
  // a panel's offset from this position.
  if (!FPlaced) {
    FDesignLeft = Left();
    FDesignTop = Top();
    FPlaced = true;
  }
  if (CenterOnForm && !Designing() && Parent() != nullptr) {
    SetLeft((Parent()->Width() - Width()) / 2);
    SetTop((Parent()->Height() - Height()) / 2);
  }
  if (Designing() && FScale)
    SetHeight(static_cast<int>(Round(static_cast<long double>(Width()) * FAspect)));
  TFlagScope painting(FPainting);
  DrawFace(*Canvas());
}

void TBoardImage::DrawFace(TCanvas& canvas)
{
  if (Designing()) {
    canvas.Pen()->Style = psDash;
    canvas.Brush()->Style = bsClear;
    canvas.Rectangle(0, 0, Width(), Height());
  }
  canvas.StretchDraw(PictureRect(), FPicture->Graphic());
}

void TBoardImage::DrawUnder(TBitmap& bitmap, const TRect& area)
{
  TCanvas canvas;
  // The origin is shifted so that the area's corner lands on the bitmap's: for an area at 40, 30
  // the image's point 40, 30 is drawn at 0, 0.
  canvas.SetTarget(&bitmap, Point(-area.Left, -area.Top), Rect(0, 0, bitmap.Width(), bitmap.Height()));
  if (!ControlStyle().Contains(csOpaque)) {
    canvas.Brush()->Color = Color();
    canvas.FillRect(area);
  }
  DrawFace(canvas);
}

namespace {

// Menu group, item, creation: where a control comes in the tab order.
std::tuple<bool, int, int, int> TabRank(const TGraphicControl* control)
{
  const auto* highlight = dynamic_cast<const TBoardHighlight*>(control);
  const auto [group, item] = highlight != nullptr ? highlight->MenuPosition() : std::pair(-1, -1);
  // False sorts before true, so controls without a menu item come last, in order of creation. Item
  // 2 of group 0 comes before item 0 of group 1.
  return {item < 0, group, item, control->ComponentIndex()};
}

}

void TBoardImage::GetGraphicTabList(std::vector<TGraphicControl*>& list) const
{
  // Only what the base class appends is sorted; entries already in the list keep their places.
  const auto start = static_cast<std::ptrdiff_t>(list.size());
  TCustomPanel::GetGraphicTabList(list);
  std::stable_sort(list.begin() + start, list.end(),
      [](const TGraphicControl* a, const TGraphicControl* b) { return TabRank(a) < TabRank(b); });
}

void TBoardImage::Dispatch(TMessage& message)
{
  if (message.Msg == WM_SHOWFIRST)
    WMShowFirst(message);
  else
    TCustomPanel::Dispatch(message);
}

// Entering, clicking and leaving the First highlight, all with this very
// message: the popup opens pinned, so the leave keeps it.
void TBoardImage::WMShowFirst(TMessage& message)
{
  if (FFirst == nullptr)
    return;
  // Called directly, as the highlight's Dispatch would not route this message number to its enter
  // and leave handlers. Both read the WParam it came with, and 1 would keep them from passing on
  // to the linked group.
  FFirst->CMMouseEnter(message);
  FFirst->Click();
  FFirst->CMMouseLeave(message);
}
