#include "vcl/Forms.h"
#include "vcl/Resources.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

const unsigned char NotAnIcon[] = {'n', 'o', ' ', 'i', 'c', 'o', 'n'};

// The icon is read when the application starts, so this process starts it
// itself, with an icon that no image reader accepts.
TEST(ApplicationIcon, AnIconThatCannotBeLoadedIsReportedOnStandardError)
{
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ASSERT_TRUE(RegisterResource("MAINICON", NotAnIcon));
  ::testing::internal::CaptureStderr();
  {
    TApplicationScope scope;
  }
  const std::string standardError = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(standardError.find("The window icon could not be loaded"), std::string::npos) << standardError;
}

}
