// A host form of the components for the end-to-end tests: its board opens a
// context menu and its highlight a hint. The title counts the menus opened,
// the items chosen and the focus entering the radio panel.

#include "SetupCtrls/SetupCtrls.h"

#include <string>

namespace {

class THostFeaturesForm : public TForm {
  VCL_CLASS(THostFeaturesForm)
public:
  explicit THostFeaturesForm(TComponent* owner) : TForm(owner)
  {
    PublishMethod<void(TObject*)>("FormCreate", this, &THostFeaturesForm::Counted);
    PublishMethod<void(TObject*)>("BoardMenuPopup", this, &THostFeaturesForm::BoardMenuPopup);
    PublishMethod<void(TObject*)>("Zoom1Click", this, &THostFeaturesForm::Zoom1Click);
    PublishMethod<void(TObject*)>("PanelEnter", this, &THostFeaturesForm::PanelEnter);
    RegisterClass(StaticClassInfo());
    InitFromResource("THOSTFEATURES");
  }
  ~THostFeaturesForm() override { DoDestroy(); }
  static const TClassInfo& StaticClassInfo()
  {
    static const TClassInfo info("THostFeaturesForm", &TForm::StaticClassInfo(), nullptr, {});
    return info;
  }

private:
  void Counted(TObject*)
  {
    SetCaption("Host features (menus " + std::to_string(menus_) + ", zoom " + std::to_string(zooms_) +
        ", panel entered " + std::to_string(enters_) + ")");
  }
  void BoardMenuPopup(TObject* sender)
  {
    ++menus_;
    Counted(sender);
  }
  void Zoom1Click(TObject* sender)
  {
    ++zooms_;
    Counted(sender);
  }
  void PanelEnter(TObject* sender)
  {
    ++enters_;
    Counted(sender);
  }
  int menus_ = 0;
  int zooms_ = 0;
  int enters_ = 0;
};

THostFeaturesForm* HostFeatures = nullptr;

}

int main()
{
  TApplicationScope scope;
  for (const TClassInfo* info : {&TBoardImage::StaticClassInfo(), &TBoardHighlight::StaticClassInfo(),
           &TRadioPanel::StaticClassInfo(), &TPopupMenu::StaticClassInfo(), &TMenuItem::StaticClassInfo()})
    RegisterClass(*info);
  try {
    Application->CreateForm(&HostFeatures);
  } catch (const std::exception& e) {
    Application->ShowException(e);
    return 1;
  }
  Application->Run();
  return 0;
}
