#include "app/template.h"

int main()
{
  TApplicationScope scope;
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
