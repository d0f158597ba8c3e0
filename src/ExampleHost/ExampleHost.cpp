/*
 * Starts the host application: sets up the application scope, creates the main form and runs the
 * message loop.
 */
#include "ExampleHost/ExampleForm.h"

int main()
{
  TApplicationScope scope({.displayName = "Board Setup example host", .desktopFileName = ""});
  try {
    // The order matters: the form is built after initialisation, and a failure in either ends with
    // exit code 1 before the loop starts.
    Application->Initialize();
    Application->CreateForm(&ExampleForm);
  } catch (const std::exception& e) {
    Application->ShowException(e);
    return 1;
  }
  Application->Run();
  return 0;
}
