/*
 * Checks the simulated card library through its own calls. A card's registers can be reached by
 * absolute port, from the base that QueryBARBase gives, or by card number and offset, and the
 * tests compare both ways. The watchdog calls are checked by the registers and the status they
 * leave behind. The fixture sets two cards before each test and clears the variable afterwards, so
 * indices 0 and 1 are valid unless a test sets another count.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "KPXWDMSim/KPXWDMSim.h"

namespace {

using namespace KPXWDMSim;

constexpr const char* kCardsVariable = "KPXWDM_SIM_CARDS";

class KPXWDMSimulator : public testing::Test {
protected:
  void SetUp() override { setenv(kCardsVariable, "2", 1); }
  void TearDown() override { unsetenv(kCardsVariable); }

  // A failed query is reported here but does not stop the caller, which then goes on with whatever
  // base holds, 0 at the start.
  static std::uint32_t BaseOf(std::int32_t card)
  {
    std::uint32_t base = 0;
    EXPECT_EQ(QueryBARBase(card, 0, &base), KPXWDM_OK);
    return base;
  }
};

TEST_F(KPXWDMSimulator, ReadsTheCardCountFromTheEnvironmentAtEachCall)
{
  // Whole numbers up to 16 are taken as they are. Anything else falls back to 2; 17 is not cut
  // down to 16.
  const struct {
    const char* setting;
    std::int32_t count;
  } cases[] = {
      {nullptr, 2},
      {"0", 0},
      {"5", 5},
      {"16", 16},
      {"17", 2},
      {"-1", 2},
      {"", 2},
      {"3x", 2},
      {"x", 2},
  };
  for (const auto& [setting, count] : cases) {
    SCOPED_TRACE(setting == nullptr ? "unset" : setting);
    // setenv needs a string, so the unset case has to remove the variable instead.
    if (setting == nullptr) {
      unsetenv(kCardsVariable);
    } else {
      setenv(kCardsVariable, setting, 1);
    }
    EXPECT_EQ(GetNumCards(), count);
  }
}

TEST_F(KPXWDMSimulator, AdResultFollowsTheSelectedChannelOfEachCard)
{
  setenv(kCardsVariable, "3", 1);
  for (std::int32_t card = 0; card < 3; ++card) {
    const std::uint32_t base = BaseOf(card);
    EXPECT_EQ(InPort(base + kRegIdentification), kIdentification);
    EXPECT_EQ(InPortB(base + kRegCardIndex), card);
    for (std::uint8_t channel = 0; channel < 8; ++channel) {
      SCOPED_TRACE(testing::Message() << "card " << card << ", channel " << int{channel});
      // Differs for each pair of card and channel, so a mix-up shows: card 2, channel 3 gives
      // 0x100 * 7 + 2 = 0x702.
      const std::uint16_t expected = 0x100 * (2 * channel + 1) + card;
      RelOutPortB(card, kRegAdChannel, channel);
      EXPECT_EQ(RelInPort(card, kRegAdResult), expected);
      OutPortB(base + kRegAdChannel, channel);
      EXPECT_EQ(InPort(base + kRegAdResult), expected);
    }
  }
  // Channel 11 wraps to 3, and card 1 then reads 0x100 * 7 + 1.
  RelOutPortB(1, kRegAdChannel, 8 + 3);
  EXPECT_EQ(RelInPortB(1, kRegAdChannel), 3);
  EXPECT_EQ(RelInPort(1, kRegAdResult), 0x701);
}

TEST_F(KPXWDMSimulator, UndecodedBytesReadAllOnesAndLoseWrites)
{
  const std::uint32_t base1 = BaseOf(1);
  EXPECT_EQ(RelInPortDWord(2, kRegIdentification), 0xFFFFFFFFu) << "card beyond the count";
  EXPECT_EQ(RelInPortDWord(-1, kRegIdentification), 0xFFFFFFFFu);
  EXPECT_EQ(InPortDWord(base1 + kIoBaseStride), 0xFFFFFFFFu) << "next card's window";
  EXPECT_EQ(InPortB(kIoBase - 1), 0xFF);
  EXPECT_EQ(RelInPortB(0, kRegisterWindowSize), 0xFF);
  // Added to the base in 32 bits, this offset would wrap round to the byte just below the window.
  EXPECT_EQ(RelInPortB(0, 0xFFFFFFFFu), 0xFF);

  RelOutPort(1, kRegIdentification, 0x1234);
  EXPECT_EQ(RelInPort(1, kRegIdentification), kIdentification);

  OutPortDWord(base1 + kRegScratch, 0x11223344);
  EXPECT_EQ(RelInPortB(1, kRegScratch), 0x44) << "little-endian";
  EXPECT_EQ(RelInPortDWord(1, kRegScratch), 0x11223344u);
  EXPECT_EQ(RelInPortDWord(0, kRegScratch), 0u) << "each card has its own registers";
  // Two of the four bytes land in the upper half of the scratch register; the other two fall past
  // the window and are lost.
  RelOutPortL(1, kRegScratch + 2, -1);
  EXPECT_EQ(RelInPortDWord(1, kRegScratch), 0xFFFF3344u) << "a write across the window's end";
}

TEST_F(KPXWDMSimulator, WatchdogCallsShowInTheCardsRegisters)
{
  const std::int32_t card = 1;
  std::uint32_t status = 0;
  ASSERT_EQ(WDGInit(card), KPXWDM_OK);
  EXPECT_EQ(RelInPortDWord(card, kRegWdgTimeout), 1000u);
  EXPECT_EQ(RelInPortDWord(card, kRegWdgResetDuration), 200u);

  EXPECT_EQ(WDGSetTimeout(card, 2500), KPXWDM_OK);
  EXPECT_EQ(WDGSetResetDuration(card, 300), KPXWDM_OK);
  EXPECT_EQ(WDGStart(card), KPXWDM_OK);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(WDGPet(card), KPXWDM_OK);
  EXPECT_EQ(RelInPortDWord(card, kRegWdgTimeout), 2500u);
  EXPECT_EQ(RelInPortDWord(card, kRegWdgResetDuration), 300u);
  EXPECT_EQ(RelInPortDWord(card, kRegWdgPetCount), 3u);
  ASSERT_EQ(WDGReadStatus(card, &status), KPXWDM_OK);
  EXPECT_EQ(status, KPXWDM_WDG_RUNNING);
  EXPECT_EQ(WaitForIRQ(card, 10), KPXWDM_TIMEOUT);

  // The reboot replaces the running state with an expired one and a pending interrupt. The wait
  // succeeds while that is pending, and times out again once WDGHandleIRQ has cleared it.
  EXPECT_EQ(EmergencyReboot(card), KPXWDM_OK);
  ASSERT_EQ(WDGReadStatus(card, &status), KPXWDM_OK);
  EXPECT_EQ(status, KPXWDM_WDG_EXPIRED | KPXWDM_WDG_IRQ_PENDING);
  EXPECT_EQ(WaitForIRQ(card, 10), KPXWDM_OK);
  EXPECT_EQ(WDGHandleIRQ(card), KPXWDM_OK);
  EXPECT_EQ(WaitForIRQ(card, 10), KPXWDM_TIMEOUT);

  std::int32_t temperature = 0;
  ASSERT_EQ(WDGReadTemp(card, &temperature), KPXWDM_OK);
  EXPECT_EQ(temperature, 255);
  // With two cards, index 2 is the first without one.
  EXPECT_EQ(WDGStart(2), KPXWDM_NO_CARD);
  EXPECT_EQ(WDGReadStatus(card, nullptr), KPXWDM_INVALID_ARGUMENT);
}

} // namespace
