#include "ExampleHost/ExampleForm.h"

#include "LLKPXWDM/LLKPXWDM.h"
#include "support/LibraryHolds.h"
#include "support/MessageBoxRecorder.h"

#include <gtest/gtest.h>

#include <cstdlib>

// This program finds a card driver library that lacks one entry point, so
// the binding never counts as loaded: each LoadDriver opens the library
// once more.

namespace {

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
  EXPECT_EQ(ReleaseAllOpens("libKPXWDM.so"), 1);
}

}
