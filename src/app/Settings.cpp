#include "app/template.h"

#include "vcl/Streaming.h"

int main()
{
  // Reading the definition needs no display: it runs while Qt connects.
  ReadComponentResAhead("TMAINFORM");
  TApplicationScope scope({.displayName = BOARDSETUP_NAME, .desktopFileName = BOARDSETUP_APP_ID});
  try {
    Application->Initialize();
    Application->CreateForm(&MainForm);
  } catch (const std::exception& e) {
    Application->ShowException(e);
    return 1;
  }
  Application->Run();
  return 0;
}
