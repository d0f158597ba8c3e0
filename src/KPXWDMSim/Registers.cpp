/*
 * Holds the registers of the simulated cards as one byte array per card, filled at compile time.
 * ReadByte and WriteByte are the bus side and check both card and offset, whereas Register32,
 * SetRegister32 and ResetWatchdog reach the bytes directly and rely on the caller having checked
 * CardExists. Values wider than a byte are stored low byte first by Put and read back by Get.
 */
#include "KPXWDMSim/Registers.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "KPXWDMSim/CardCount.h"
#include "KPXWDMSim/KPXWDMSim.h"

namespace KPXWDMSim {

namespace {

using RegisterWindow = std::array<std::uint8_t, kRegisterWindowSize>;

constexpr std::uint8_t kAdChannelMask = 0x07;
constexpr std::uint32_t kDefaultWdgTimeoutMs = 1000;
constexpr std::uint32_t kDefaultWdgResetDurationMs = 200;
constexpr std::uint32_t kRoomTemperature = 250;
constexpr std::uint32_t kTemperatureStepPerCard = 5;

constexpr void Put(RegisterWindow& window, std::uint32_t offset, std::uint32_t value, std::size_t width)
{
  for (std::size_t i = 0; i < width; ++i) {
    window[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
  }
}

constexpr std::uint32_t Get(const RegisterWindow& window, std::uint32_t offset, std::size_t width)
{
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < width; ++i)
    value |= std::uint32_t{window[offset + i]} << (8 * i);
  return value;
}

// Card 2 on channel 3 gives 0x100 * 7 + 2 = 0x702. The largest value, card 15 on channel 7, is
// 0xF0F and still fits in 12 bits.
constexpr std::uint32_t AdResult(std::size_t card, std::uint32_t channel)
{
  return 0x100 * (2 * channel + 1) + static_cast<std::uint32_t>(card);
}

// Updates the result together with the channel, so the two registers never disagree. A written
// 0x0B is masked to channel 3.
constexpr void SelectAdChannel(RegisterWindow& window, std::size_t card, std::uint8_t channel)
{
  const std::uint8_t selected = channel & kAdChannelMask;
  window[kRegAdChannel] = selected;
  Put(window, kRegAdResult, AdResult(card, selected), 2);
}

constexpr void ResetWatchdogRegisters(RegisterWindow& window)
{
  Put(window, kRegWdgTimeout, kDefaultWdgTimeoutMs, 4);
  Put(window, kRegWdgResetDuration, kDefaultWdgResetDurationMs, 4);
  Put(window, kRegWdgStatus, 0, 4);
  Put(window, kRegWdgPetCount, 0, 4);
}

constexpr RegisterWindow PowerOnWindow(std::size_t card)
{
  RegisterWindow window{};
  Put(window, kRegIdentification, kIdentification, 2);
  window[kRegCardIndex] = static_cast<std::uint8_t>(card);
  window[kRegRevision] = kRevision;
  // Selecting channel 0 also fills the result register, so it is valid before the first channel
  // write.
  SelectAdChannel(window, card, 0);
  ResetWatchdogRegisters(window);
  Put(window, kRegTemperature, kRoomTemperature + kTemperatureStepPerCard * static_cast<std::uint32_t>(card), 2);
  return window;
}

constexpr std::array<RegisterWindow, kMaxCards> PowerOnWindows()
{
  std::array<RegisterWindow, kMaxCards> all{};
  for (std::size_t card = 0; card < all.size(); ++card)
    all[card] = PowerOnWindow(card);
  return all;
}

// Every possible card has a window, whatever count is reported, so a card that drops out of the
// count and returns finds its registers unchanged.
constinit std::array<RegisterWindow, kMaxCards> windows = PowerOnWindows();

// Accepts 0x04, 0x08 to 0x0F and 0x1C to 0x1F. WriteByte has no other range check, so an offset
// accepted here must lie inside the window.
constexpr bool IsWritable(std::uint64_t offset)
{
  return offset == kRegAdChannel || (offset >= kRegWdgTimeout && offset < kRegWdgStatus) ||
      (offset >= kRegScratch && offset < kRegisterWindowSize);
}

RegisterWindow& WindowOf(std::int32_t card)
{
  return windows[static_cast<std::size_t>(card)];
}

} // namespace

bool CardExists(std::int32_t card)
{
  // The cap keeps a reported count above kMaxCards from indexing past the windows.
  return card >= 0 && card < std::min(ReportedCardCount(), kMaxCards);
}

std::uint8_t ReadByte(std::int32_t card, std::uint64_t offset)
{
  if (!CardExists(card) || offset >= kRegisterWindowSize)
    return 0xFF;
  return WindowOf(card)[offset];
}

void WriteByte(std::int32_t card, std::uint64_t offset, std::uint8_t value)
{
  if (!CardExists(card) || !IsWritable(offset))
    return;
  if (offset == kRegAdChannel) {
    SelectAdChannel(WindowOf(card), static_cast<std::size_t>(card), value);
  } else {
    WindowOf(card)[offset] = value;
  }
}

// The card must exist and offset must be at most 0x1C, since neither is checked.
std::uint32_t Register32(std::int32_t card, std::uint32_t offset)
{
  return Get(WindowOf(card), offset, 4);
}

void SetRegister32(std::int32_t card, std::uint32_t offset, std::uint32_t value)
{
  Put(WindowOf(card), offset, value, 4);
}

void ResetWatchdog(std::int32_t card)
{
  ResetWatchdogRegisters(WindowOf(card));
}

} // namespace KPXWDMSim
