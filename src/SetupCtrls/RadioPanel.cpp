#include "SetupCtrls/RadioPanel.h"

#include "vcl/TypInfo.h"

TRadioPanel::TRadioPanel(TComponent* owner) : TCustomPanel(owner)
{
  SetAnchors({akLeft, akTop});
  FFinalAnchors = {akLeft, akTop};
  FInPopup = false;
  SetControlStyle(TControlStyle(ControlStyle()).Exclude(csSetCaption));
  RadioEnabled = false;
  SetBevelOuter(bvNone);
  SetHeight(100);
  SetWidth(194);
  FLines = std::make_unique<TStringList>();
  MemoHeight = 58;
  SetVisible(false);
  FDesignHidden = false;
}

TRadioPanel::~TRadioPanel()
{
  FLines.reset();
}

const TClassInfo& TRadioPanel::StaticClassInfo()
{
  static const TClassInfo info("TRadioPanel", &TCustomPanel::StaticClassInfo(), FactoryOf<TRadioPanel>(),
      {
          {"RadioEnabled", Prop::Field(&TRadioPanel::RadioEnabled)},
          {"Lines.Strings", Prop::Strings(&TRadioPanel::Lines)},
          {"MemoHeight", Prop::Field(&TRadioPanel::MemoHeight, 0, MaxControlExtent)},
          {"FinalAnchors", Prop::Set(&TRadioPanel::SetFinalAnchors, AnchorNames)},
          {"OnRadioChange", Prop::Event(&TRadioPanel::OnRadioChange)},
          {"OnActivate", Prop::Event(&TRadioPanel::OnActivate)},
          {"OnDeactivate", Prop::Event(&TRadioPanel::OnDeactivate)},
      },
      PublishedByEveryControlAnd({
          "Align",
          "BevelInner",
          "BevelOuter",
          "BevelWidth",
          "BiDiMode",
          "BorderWidth",
          "BorderStyle",
          "Color",
          "Constraints",
          "Ctl3D",
          "Enabled",
          "FullRepaint",
          "ParentBiDiMode",
          "ParentColor",
          "ParentCtl3D",
          "ParentFont",
          "ParentShowHint",
          "PopupMenu",
          "ShowHint",
          "TabOrder",
          "TabStop",
          "Visible",
          "OnCanResize",
          "OnClick",
          "OnConstrainedResize",
          "OnDblClick",
          "OnEnter",
          "OnExit",
          "OnMouseDown",
          "OnMouseMove",
          "OnMouseUp",
          "OnResize",
      }));
  return info;
}

void TRadioPanel::SetFinalAnchors(TAnchors value)
{
  if (FInPopup)
    SetAnchors(value);
  FFinalAnchors = value;
}

void TRadioPanel::Paint()
{
  if (Designing() && !FDesignHidden) {
    SetVisible(false);
    FDesignHidden = true;
  }
  TCustomPanel::Paint();
}
