#include "ExampleHost/ExampleForm.h"

#include "LLKPXWDM/LLKPXWDM.h"
#include "support/MessageBoxRecorder.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>

// This program finds a card driver library that lacks one entry point, so
// the binding never counts as loaded: each LoadDriver opens the library
// once more.

namespace {

// Lets go of the holds on the library one at a time and counts them.
int ReleaseAllOpens()
{
  constexpr int MostHolds = 16;
  int opens = 0;
  while (opens < MostHolds) {
    void* library = dlopen("libKPXWDM.so", RTLD_NOW | RTLD_NOLOAD);
    if (library == nullptr)
      break;
    dlclose(library);
    dlclose(library);
    ++opens;
  }
  return opens;
}

TEST(ExampleHostDriver, CalibrationLoadsTheDriverLibraryOnce)
{
  setenv("KPXWDM_SIM_CARDS", "1", 1);
  MessageBoxRecorder boxes;
  TExampleForm form(nullptr);
  form.StartStopButton->Click();
  for (int pass = 0; pass < 3; ++pass) {
    TMessage tick{WM_TIMER, 1, 0, 0};
    form.SetSup->TimerWndProc(tick);
  }
  unsetenv("KPXWDM_SIM_CARDS");
  EXPECT_FALSE(LLKPXWDM::DriverLoaded());
  EXPECT_EQ(form.ChannelList->Lines()->Get(0), "Channel 0\t0x0100 (0.625 V)") << "the passes read the card";
  EXPECT_EQ(ReleaseAllOpens(), 1);
}

}
