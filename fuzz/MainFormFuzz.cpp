// Fuzzes the program's main form through the real classes: the input
// replaces its stored definition, every component class is registered, and
// the form is created and started as the program does it. A read error, or
// an exception the application reports, is the expected answer to bad
// input; anything else escaping, a crash, a leak, undefined behaviour or a
// form left behind is a finding. A form that was read must also write back
// as text that reads to the tree it was written from.

#include "FuzzCheck.h"

#include "app/template.h"
#include "vcl/ComCtrls.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Resources.h"
#include "vcl/StdCtrls.h"
#include "vcl/Storing.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void RegisterEveryClass()
{
  for (const TClassInfo* info :
      {&TComponent::StaticClassInfo(), &TControl::StaticClassInfo(), &TGraphicControl::StaticClassInfo(),
          &TWinControl::StaticClassInfo(), &TCustomControl::StaticClassInfo(), &TCustomForm::StaticClassInfo(),
          &TForm::StaticClassInfo(), &TCustomPanel::StaticClassInfo(), &TPanel::StaticClassInfo(),
          &TButton::StaticClassInfo(), &TCustomMemo::StaticClassInfo(), &TMemo::StaticClassInfo(),
          &TLabel::StaticClassInfo(), &TStatusBar::StaticClassInfo(), &TRichEdit::StaticClassInfo(),
          &TMenu::StaticClassInfo(), &TMainMenu::StaticClassInfo(), &TPopupMenu::StaticClassInfo(),
          &TMenuItem::StaticClassInfo(), &TBoardImage::StaticClassInfo(), &TBoardHighlight::StaticClassInfo(),
          &TRadioPanel::StaticClassInfo(), &TSetupSupporter::StaticClassInfo(), &TMainForm::StaticClassInfo()})
    RegisterClass(*info);
}

TApplicationScope* program = nullptr;

void StopProgram()
{
  delete program;
  program = nullptr;
}

// Qt makes some statics on first use, and its teardown needs them: a form
// shown once makes them before the teardown is registered to run at exit,
// so that they are destroyed after it.
void StopProgramAtExit()
{
  TForm form(nullptr);
  form.Show();
  Application->ProcessMessages();
  std::atexit(StopProgram);
}

// The platform the program runs on, headless. Exit2Click ends the
// application for good, so a terminated one is started again.
void StartProgram()
{
  if (program != nullptr && !Application->Terminated())
    return;
  const bool first = program == nullptr;
  StopProgram();
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  program = new TApplicationScope;
  RegisterEveryClass();
  SetMessageBoxHook([](const std::string&, const std::string&, unsigned) { return IDOK; });
  if (first)
    StopProgramAtExit();
}

// What the loop does with an exception from a call it makes.
template <typename Call>
void Reported(Call call)
{
  try {
    call();
  } catch (...) {
    Application->HandleException(Application);
  }
}

// Shows the form, lets it paint and idle, then opens the first highlight's
// popup, as the help window's Start button does.
void RunBriefly(TMainForm& form)
{
  Reported([&] { form.Show(); });
  Application->ProcessMessages();
  Application->Idle();
  Reported([&] {
    if (form.BoardImage1 != nullptr)
      form.BoardImage1->Perform(WM_SHOWFIRST, 0, 0);
  });
  Application->ProcessMessages();
}

void CheckLoaded(const TMainForm& form)
{
  FuzzCheck(!form.Loading(), "the form is still loading");
  for (int i = 0; i < form.ComponentCount(); ++i)
    FuzzCheck(!form.Components(i)->Loading(), "a component is still loading");
}

void CheckStores(const TMainForm& form)
{
  const Definition::ObjectNode stored = StoreComponent(form);
  FuzzCheck(Definition::SameTree(Definition::Parse(Definition::Write(stored)), stored),
      "the stored form reads back to another tree");
}

void CheckNothingLeft()
{
  FuzzCheck(Application->ComponentCount() == 0, "a component of the application was left behind");
  FuzzCheck(Screen->FormCount() == 0, "a form was left behind");
  FuzzCheck(!Application->OnIdle, "an idle handler outlived its form");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  StartProgram();
  RegisterResource("TMAINFORM", TResourceData(data, size));
  try {
    Application->CreateForm(&MainForm);
  } catch (const EReadError&) {
    CheckNothingLeft();
    return 0;
  }
  CheckLoaded(*MainForm);
  CheckStores(*MainForm);
  RunBriefly(*MainForm);
  delete MainForm;
  MainForm = nullptr;
  CheckNothingLeft();
  return 0;
}
