#include "vcl/Forms.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

// Component suites run headless on Qt's offscreen platform with one fixed
// 1280 × 800 screen, unless QT_QPA_PLATFORM names another platform, and with
// the classic system colours they were written against, whatever the
// desktop's palette.
int main(int argc, char** argv)
{
  ::testing::InitGoogleTest(&argc, argv);
  const std::string platform = std::string("offscreen:configfile=") + OFFSCREEN_CONFIG;
  setenv("QT_QPA_PLATFORM", platform.c_str(), 0);
  TApplicationScope scope;
  SetClassicSystemColors(true);
  return RUN_ALL_TESTS();
}
