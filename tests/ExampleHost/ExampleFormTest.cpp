/*
 * Drives the host form in code, with no event loop: the tests click its button, hand timer
 * messages to the setup control and read the outcome from the channel list, the captions and the
 * recorded message boxes. Each test gets a new form, while the driver binding behind it is shared
 * by the process. The number of simulated cards travels through an environment variable, so a test
 * sets it before the calls that read a card.
 */
#include "ExampleHost/ExampleForm.h"

#include "LLKPXWDM/LLKPXWDM.h"
#include "support/MessageBoxRecorder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

// The host form on the simulated card driver library, which this program
// finds on its run path and which reads its card count from the environment
// at every call.
class ExampleHostTest : public ::testing::Test {
protected:
  // The initializer of form runs before this body, so the form is built before the driver is
  // loaded.
  ExampleHostTest() { LLKPXWDM::LoadDriver(); }
  // The environment outlives the fixture; a count left here would reach the next test.
  ~ExampleHostTest() override { unsetenv("KPXWDM_SIM_CARDS"); }

  static void SimulateCards(const char* count) { setenv("KPXWDM_SIM_CARDS", count, 1); }
  // Takes the place of a timer that fires: the pass has run when the call returns.
  void Tick()
  {
    TMessage message{WM_TIMER, 1, 0, 0};
    form->SetSup->TimerWndProc(message);
  }

  std::unique_ptr<TExampleForm> form = std::make_unique<TExampleForm>(nullptr);
};

TEST_F(ExampleHostTest, FindsTheSimulatedLibrary)
{
  EXPECT_TRUE(LLKPXWDM::DriverLoaded());
}

TEST_F(ExampleHostTest, DescribesEachCardTheLibraryKnows)
{
  // Three cards have the indices 0 to 2, so index 3 is the first that gives an empty text.
  SimulateCards("3");
  EXPECT_EQ(form->GetCardString(form->SetSup, 0), "Card 0 at port E000, serial 1001");
  EXPECT_EQ(form->GetCardString(form->SetSup, 2), "Card 2 at port E200, serial 1003");
  EXPECT_EQ(form->GetCardString(form->SetSup, 3), "");
}

TEST_F(ExampleHostTest, ReadsTheFirstCardsChannelsAndClearsTheFailureFlagOnlyWithAReading)
{
  struct Case {
    const char* cards;
    std::uint8_t channel;
    bool flagBefore;
    const char* text;
    bool flagAfter;
  };
  // The volts are the reading times 10 / 4096: 0x0700 is 1792, which gives 4.375.
  const Case cases[] = {
      {"2", 0, true, "0x0100 (0.625 V)", false},
      {"2", 3, true, "0x0700 (4.375 V)", false},
      {"1", 7, true, "0x0F00 (9.375 V)", false},
      {"2", 3, false, "0x0700 (4.375 V)", false},
      {"0", 3, true, "no reading", true},
      {"0", 3, false, "no reading", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.cards) + " cards, channel " + std::to_string(c.channel));
    SimulateCards(c.cards);
    bool itsAllBad = c.flagBefore;
    EXPECT_EQ(form->GetCalibString(form->SetSup, c.channel, itsAllBad), c.text);
    EXPECT_EQ(itsAllBad, c.flagAfter);
  }
}

std::int32_t TooManyCards()
{
  return LLKPXWDM::MaxCards + 1;
}

TEST_F(ExampleHostTest, ACardCountTheLibraryGetsWrongGivesNoReading)
{
  // The entry point is a pointer shared by later tests, so it is put back at the end. The checks
  // between are EXPECTs, which do not leave the test when they fail.
  TGetNumCards* simulated = LLKPXWDM::GetNumCards;
  LLKPXWDM::GetNumCards = TooManyCards;
  bool itsAllBad = true;
  EXPECT_EQ(form->GetCalibString(form->SetSup, 0, itsAllBad), "no reading");
  EXPECT_TRUE(itsAllBad);
  LLKPXWDM::GetNumCards = simulated;
}

TEST_F(ExampleHostTest, StartRunsPassesIntoTheChannelListAndStopEndsThem)
{
  SimulateCards("2");
  MessageBoxRecorder boxes;
  form->StartStopButton->Click();
  EXPECT_TRUE(form->SetSup->Calibrating());
  EXPECT_EQ(form->StartStopButton->Caption(), "Stop");

  Tick();
  EXPECT_EQ(form->ChannelList->Lines()->Get(3), "Channel 3\t0x0700 (4.375 V)");
  EXPECT_EQ(form->ChannelList->Lines()->Count(), 8);
  EXPECT_FALSE(form->HiddenControl->Visible());
  EXPECT_TRUE(boxes.boxes.empty());

  form->StartStopButton->Click();
  EXPECT_FALSE(form->SetSup->Calibrating());
  EXPECT_EQ(form->StartStopButton->Caption(), "Start");
  form->StartStopButton->Click();
  EXPECT_TRUE(form->SetSup->Calibrating());
}

TEST_F(ExampleHostTest, WithoutACardCancelLeavesAButtonThatStartsAgain)
{
  SimulateCards("0");
  MessageBoxRecorder boxes(IDCANCEL);
  form->StartStopButton->Click();
  Tick();
  // Fatal on failure, because the next line reads the first box.
  ASSERT_EQ(boxes.boxes.size(), 1U);
  EXPECT_EQ(boxes.boxes[0].caption, "Total A/D failure");
  EXPECT_EQ(form->ChannelList->Lines()->Get(0), "Channel 0\tno reading");
  EXPECT_FALSE(form->SetSup->Calibrating());
  EXPECT_EQ(form->StartStopButton->Caption(), "Start");

  form->StartStopButton->Click();
  EXPECT_TRUE(form->SetSup->Calibrating());
  EXPECT_EQ(form->StartStopButton->Caption(), "Stop");
}

} // namespace
