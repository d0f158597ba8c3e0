/*
 * Sets up the hidden panel that carries a popup's content and publishes its properties to the form
 * streamer. The constructor's values and the defaults in the class information belong together: a
 * property equal to its declared default is not written, so it must come out of the constructor
 * with that same value. FInPopup decides whether new final anchors are applied at once or only
 * kept.
 */
#include "SetupCtrls/RadioPanel.h"

#include "vcl/TypInfo.h"

TRadioPanel::TRadioPanel(TComponent* owner) : TCustomPanel(owner)
{
  SetAnchors({akLeft, akTop});
  FFinalAnchors = {akLeft, akTop};
  FInPopup = false;
  // Without csSetCaption, naming the panel does not also put that name on it as its caption.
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

// Starts hidden; the bevel it takes at creation is written all the same.
const TClassInfo& TRadioPanel::StaticClassInfo()
{
  using R = TRadioPanel;
  // Built once, at the first call. MemoHeight is declared with the range 0 to MaxControlExtent,
  // and the event and Lines entries carry no default.
  static const TClassInfo info("TRadioPanel", &TCustomPanel::StaticClassInfo(), FactoryOf<TRadioPanel>(),
      {
          {"Align", Prop::Inherited()},
          {"BevelInner", Prop::Inherited()},
          {"BevelOuter", Prop::Inherited().NoDefault()},
          {"BevelWidth", Prop::Inherited()},
          {"BiDiMode", Prop::Inherited()},
          {"BorderWidth", Prop::Inherited()},
          {"BorderStyle", Prop::Inherited()},
          {"Color", Prop::Inherited()},
          {"Constraints", Prop::Inherited()},
          {"Ctl3D", Prop::Inherited()},
          {"Enabled", Prop::Inherited()},
          {"FullRepaint", Prop::Inherited()},
          {"ParentBiDiMode", Prop::Inherited()},
          {"ParentColor", Prop::Inherited()},
          {"ParentCtl3D", Prop::Inherited()},
          {"ParentFont", Prop::Inherited()},
          {"ParentShowHint", Prop::Inherited()},
          {"PopupMenu", Prop::Inherited()},
          {"ShowHint", Prop::Inherited()},
          {"TabOrder", Prop::Inherited()},
          {"TabStop", Prop::Inherited()},
          {"Visible", Prop::Inherited().Default("False")},
          {"RadioEnabled", Prop::Field(&R::RadioEnabled).Default("False")},
          {"Lines.Strings", Prop::Strings(&R::Lines)},
          {"MemoHeight", Prop::Field(&R::MemoHeight, 0, MaxControlExtent).Default("58")},
          {"FinalAnchors", Prop::Set(&R::FinalAnchors, &R::SetFinalAnchors, AnchorNames).Default("[akLeft, akTop]")},
          {"OnActivate", Prop::Event(&R::OnActivate)},
          {"OnCanResize", Prop::Inherited()},
          {"OnClick", Prop::Inherited()},
          {"OnConstrainedResize", Prop::Inherited()},
          {"OnDblClick", Prop::Inherited()},
          {"OnDeactivate", Prop::Event(&R::OnDeactivate)},
          {"OnEnter", Prop::Inherited()},
          {"OnExit", Prop::Inherited()},
          {"OnMouseDown", Prop::Inherited()},
          {"OnMouseMove", Prop::Inherited()},
          {"OnMouseUp", Prop::Inherited()},
          {"OnRadioChange", Prop::Event(&R::OnRadioChange)},
          {"OnResize", Prop::Inherited()},
      },
      PublishedByEveryControl());
  return info;
}

void TRadioPanel::SetFinalAnchors(TAnchors value)
{
  // FFinalAnchors is stored in both cases, so FinalAnchors reports the last value set even while
  // the panel's actual anchors still differ.
  if (FInPopup)
    SetAnchors(value);
  FFinalAnchors = value;
}

void TRadioPanel::Paint()
{
  // The designer shows controls whatever their Visible says, so the panel is hidden again at its
  // first paint there. The flag limits this to one time, and a later change of Visible in the
  // designer stands.
  if (Designing() && !FDesignHidden) {
    SetVisible(false);
    FDesignHidden = true;
  }
  TCustomPanel::Paint();
}
