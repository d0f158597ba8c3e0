#include "app/template.h"

#include "vcl/TypInfo.h"

TMainForm* MainForm = nullptr;

TMainForm::TMainForm(TComponent* owner) : TForm(owner)
{
  PublishField("MainMenu1", &MainMenu1);
  PublishField("File1", &File1);
  PublishField("Help1", &Help1);
  PublishField("Howtousethisprogram1", &Howtousethisprogram1);
  PublishField("Exit2", &Exit2);
  PublishField("TechnicalSupport1", &TechnicalSupport1);
  PublishField("BoardImage1", &BoardImage1);
  PublishField("ConnectorHighlight0", &ConnectorHighlight0);
  PublishField("ConnectorHighlight1", &ConnectorHighlight1);
  PublishField("FilterHighlight", &FilterHighlight);
  PublishField("FactoryPanel", &FactoryPanel);
  PublishField("ConnectorPanel", &ConnectorPanel);
  PublishField("SetSup", &SetSup);
  PublishMethod<void(TObject*)>("Howtousethisprogram1Click", this, &TMainForm::Howtousethisprogram1Click);
  PublishMethod<void(TObject*)>("DisplayClick", this, &TMainForm::DisplayClick);
  PublishMethod<void(TObject*)>("Exit2Click", this, &TMainForm::Exit2Click);
  PublishMethod<void(TObject*)>("TechnicalSupport1Click", this, &TMainForm::TechnicalSupport1Click);
  PublishMethod<void(TObject*)>("FormCreate", this, &TMainForm::FormCreate);
  RegisterClass(StaticClassInfo());
  InitFromResource("TMAINFORM");
}

// OnDestroy's handlers are this class's methods: they run while it is whole.
TMainForm::~TMainForm()
{
  DoDestroy();
}

const TClassInfo& TMainForm::StaticClassInfo()
{
  static const TClassInfo info("TMainForm", &TForm::StaticClassInfo(), FactoryOf<TMainForm>(), {});
  return info;
}

namespace {

// The supporter builds its windows at the first idle moment, and a host may
// free them; a menu choice without its window is reported.
void Shown(TCustomForm* window, const char* what)
{
  if (window == nullptr)
    throw EInvalidOperation(std::string("There is no ") + what + " window to show");
  window->SetVisible(true);
}

}

void TMainForm::Howtousethisprogram1Click(TObject*)
{
  Shown(SetSup != nullptr ? SetSup->HelpForm() : nullptr, "help");
}

void TMainForm::DisplayClick(TObject*)
{
  if (SetSup != nullptr && SetSup->PCIForm() != nullptr)
    SetSup->PCIForm()->SetVisible(true);
}

void TMainForm::Exit2Click(TObject*)
{
  Close();
}

void TMainForm::TechnicalSupport1Click(TObject*)
{
  Shown(SetSup != nullptr ? SetSup->TechForm() : nullptr, "technical-support");
}

// A definition without the supporter leaves nothing to run at the first idle
// moment; the user is told why.
void TMainForm::FormCreate(TObject*)
{
  if (SetSup == nullptr)
    throw EInvalidOperation("There is no setup supporter SetSup to run");
  Application->OnIdle = TIdleEvent(SetSup, &TSetupSupporter::ApplicationIdle);
}
