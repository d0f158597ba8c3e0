/*
 * Answers the exported driver calls from the per-card register file. Calls that take a card and
 * return a status check CardExists first, because the 32-bit register view behind the watchdog
 * calls does not. Port calls go byte by byte through ReadByte and WriteByte, which make their own
 * checks; absolute ports first pass Decode to become a card and an offset. Both groups work on the
 * same windows, so a timeout set with WDGSetTimeout can be read back through a port.
 */
#include "KPXWDMSim/KPXWDMSim.h"

#include <cstddef>

#include "KPXWDMSim/CardCount.h"
#include "KPXWDMSim/Registers.h"

namespace KPXWDMSim {

namespace {

constexpr std::uint32_t kSerialNumberBase = 1001;

// Assembles sizeof(Value) bytes, lowest address first: 0x44 then 0x57 give 0x5744. The 32-bit
// accumulator limits Value to four bytes, and the final cast keeps the bit pattern for signed
// types.
template <class Value, class ReadByteAt>
Value ReadLittleEndian(ReadByteAt readByteAt)
{
  std::uint32_t bits = 0;
  for (std::size_t i = 0; i < sizeof(Value); ++i)
    bits |= std::uint32_t{readByteAt(i)} << (8 * i);
  return static_cast<Value>(bits);
}

template <class Value, class WriteByteAt>
void WriteLittleEndian(Value value, WriteByteAt writeByteAt)
{
  const auto bits = static_cast<std::uint32_t>(value);
  for (std::size_t i = 0; i < sizeof(Value); ++i) {
    writeByteAt(i, static_cast<std::uint8_t>(bits >> (8 * i)));
  }
}

template <class Value>
Value ReadRelative(std::int32_t card, std::uint32_t offset)
{
  // The offset is widened to 64 bits before i is added, so an access near 0xFFFFFFFF runs past the
  // window instead of wrapping round to register 0.
  return ReadLittleEndian<Value>([&](std::size_t i) { return ReadByte(card, std::uint64_t{offset} + i); });
}

template <class Value>
void WriteRelative(std::int32_t card, std::uint32_t offset, Value value)
{
  WriteLittleEndian(value, [&](std::size_t i, std::uint8_t byte) { WriteByte(card, std::uint64_t{offset} + i, byte); });
}

struct CardPort {
  std::int32_t card;
  std::uint64_t offset;
};

// Ports below the first card's base belong to no card; a card index beyond
// the existing ones reads as a missing card.
CardPort Decode(std::uint64_t port)
{
  if (port < kIoBase)
    return {-1, 0};
  // Port 0xE104 lies 0x104 above the base, which gives card 1 and offset 0x04. Offsets can reach
  // 0xFF, beyond the 0x20-byte window, and are left for ReadByte and WriteByte to turn away.
  const std::uint64_t fromBase = port - kIoBase;
  return {static_cast<std::int32_t>(fromBase / kIoBaseStride), fromBase % kIoBaseStride};
}

template <class Value>
Value ReadAbsolute(std::uint32_t port)
{
  return ReadLittleEndian<Value>([&](std::size_t i) {
    // Each byte is decoded on its own, so a 16-bit read at 0xE0FF takes its low byte from card 0
    // and its high byte from card 1.
    const CardPort target = Decode(std::uint64_t{port} + i);
    return ReadByte(target.card, target.offset);
  });
}

template <class Value>
void WriteAbsolute(std::uint32_t port, Value value)
{
  WriteLittleEndian(value, [&](std::size_t i, std::uint8_t byte) {
    const CardPort target = Decode(std::uint64_t{port} + i);
    WriteByte(target.card, target.offset, byte);
  });
}

std::int32_t SetWatchdogRegister(std::int32_t card, std::uint32_t offset, std::uint32_t value)
{
  if (!CardExists(card))
    return KPXWDM_NO_CARD;
  SetRegister32(card, offset, value);
  return KPXWDM_OK;
}

std::int32_t ChangeWatchdogStatus(std::int32_t card, std::uint32_t set, std::uint32_t clear)
{
  if (!CardExists(card))
    return KPXWDM_NO_CARD;
  // Clears before it sets, so a bit named in both masks ends up set. EmergencyReboot on a running
  // watchdog gives (0x1 & ~0x1) | 0x6 = 0x6.
  SetRegister32(card, kRegWdgStatus, (Register32(card, kRegWdgStatus) & ~clear) | set);
  return KPXWDM_OK;
}

std::int32_t CardStatus(std::int32_t card)
{
  return CardExists(card) ? KPXWDM_OK : KPXWDM_NO_CARD;
}

// Only looks at the pending bit and leaves it set, so repeated waits keep succeeding until
// WDGHandleIRQ or WDGInit clears it.
std::int32_t WaitForWatchdogInterrupt(std::int32_t card)
{
  if (!CardExists(card))
    return KPXWDM_NO_CARD;
  return (Register32(card, kRegWdgStatus) & KPXWDM_WDG_IRQ_PENDING) != 0 ? KPXWDM_OK : KPXWDM_TIMEOUT;
}

} // namespace

} // namespace KPXWDMSim

using namespace KPXWDMSim;

extern "C" {

std::int32_t GetNumCards()
{
  return ReportedCardCount();
}

// A missing card is reported ahead of a null pointer, and info is written only on success. Card 2
// gets serial number 1003, bus 3 and slot 0.
std::int32_t QueryCardInfo(std::int32_t card, TKPXWDMCardInfo* info)
{
  if (!CardExists(card))
    return KPXWDM_NO_CARD;
  if (info == nullptr)
    return KPXWDM_INVALID_ARGUMENT;
  *info = {kSerialNumberBase + static_cast<std::uint32_t>(card), kRevision, static_cast<std::uint8_t>(card + 1), 0};
  return KPXWDM_OK;
}

std::int32_t QueryBARBase(std::int32_t card, std::int32_t bar, std::uint32_t* base)
{
  if (!CardExists(card))
    return KPXWDM_NO_CARD;
  // Only BAR 0 is answered; for card 2 its base is 0xE200.
  if (bar != 0 || base == nullptr)
    return KPXWDM_INVALID_ARGUMENT;
  *base = kIoBase + kIoBaseStride * static_cast<std::uint32_t>(card);
  return KPXWDM_OK;
}

std::int32_t WaitForIRQ(std::int32_t card, std::uint32_t)
{
  return WaitForWatchdogInterrupt(card);
}

// No input ever changes here, so a valid call reports 0 and times out whatever the watchdog status
// holds.
std::int32_t COSWaitForIRQ(std::int32_t card, std::uint32_t, std::uint32_t* changedInputs)
{
  if (!CardExists(card))
    return KPXWDM_NO_CARD;
  if (changedInputs == nullptr)
    return KPXWDM_INVALID_ARGUMENT;
  *changedInputs = 0;
  return KPXWDM_TIMEOUT;
}

std::int32_t WDGHandleIRQ(std::int32_t card)
{
  return ChangeWatchdogStatus(card, 0, KPXWDM_WDG_IRQ_PENDING);
}

// No wait blocks, so there is nothing to cancel and the result only tells whether the card exists.
std::int32_t AbortRequest(std::int32_t card)
{
  return CardStatus(card);
}

// Keeps no open state: the registers stay as they are and the card still answers later calls.
std::int32_t CloseCard(std::int32_t card)
{
  return CardStatus(card);
}

std::int32_t WDGInit(std::int32_t card)
{
  if (!CardExists(card))
    return KPXWDM_NO_CARD;
  ResetWatchdog(card);
  return KPXWDM_OK;
}

std::int32_t WDGSetTimeout(std::int32_t card, std::uint32_t milliseconds)
{
  return SetWatchdogRegister(card, kRegWdgTimeout, milliseconds);
}

std::int32_t WDGSetResetDuration(std::int32_t card, std::uint32_t milliseconds)
{
  return SetWatchdogRegister(card, kRegWdgResetDuration, milliseconds);
}

std::int32_t WDGPet(std::int32_t card)
{
  if (!CardExists(card))
    return KPXWDM_NO_CARD;
  // Counts whether or not the watchdog is running; the count is visible at offset 0x14 and wraps
  // to 0 after 0xFFFFFFFF.
  SetRegister32(card, kRegWdgPetCount, Register32(card, kRegWdgPetCount) + 1);
  return KPXWDM_OK;
}

// Reads the register as a signed 16-bit value, so the sign would survive the widening to 32 bits.
// Card 3 gives 250 + 5 * 3 = 265, or 26.5 degrees.
std::int32_t WDGReadTemp(std::int32_t card, std::int32_t* tenthsOfDegreeCelsius)
{
  if (!CardExists(card))
    return KPXWDM_NO_CARD;
  if (tenthsOfDegreeCelsius == nullptr)
    return KPXWDM_INVALID_ARGUMENT;
  *tenthsOfDegreeCelsius = ReadRelative<std::int16_t>(card, kRegTemperature);
  return KPXWDM_OK;
}

std::int32_t WDGReadStatus(std::int32_t card, std::uint32_t* status)
{
  if (!CardExists(card))
    return KPXWDM_NO_CARD;
  if (status == nullptr)
    return KPXWDM_INVALID_ARGUMENT;
  *status = Register32(card, kRegWdgStatus);
  return KPXWDM_OK;
}

std::int32_t WDGStart(std::int32_t card)
{
  return ChangeWatchdogStatus(card, KPXWDM_WDG_RUNNING, 0);
}

std::int32_t WDGStop(std::int32_t card)
{
  return ChangeWatchdogStatus(card, 0, KPXWDM_WDG_RUNNING);
}

// The expired bit stays set through WDGStart, WDGStop and WDGHandleIRQ; WDGInit is what clears it.
std::int32_t EmergencyReboot(std::int32_t card)
{
  return ChangeWatchdogStatus(card, KPXWDM_WDG_EXPIRED | KPXWDM_WDG_IRQ_PENDING, KPXWDM_WDG_RUNNING);
}

std::uint8_t InPortB(std::uint32_t port)
{
  return ReadAbsolute<std::uint8_t>(port);
}
void OutPortB(std::uint32_t port, std::uint8_t value)
{
  // The number of bytes written follows from the type of value, so the parameter type alone sets
  // the access width in the write calls.
  WriteAbsolute(port, value);
}
std::uint16_t InPort(std::uint32_t port)
{
  return ReadAbsolute<std::uint16_t>(port);
}
void OutPort(std::uint32_t port, std::uint16_t value)
{
  WriteAbsolute(port, value);
}
std::int32_t InPortL(std::uint32_t port)
{
  return ReadAbsolute<std::int32_t>(port);
}
void OutPortL(std::uint32_t port, std::int32_t value)
{
  WriteAbsolute(port, value);
}
std::uint32_t InPortDWord(std::uint32_t port)
{
  return ReadAbsolute<std::uint32_t>(port);
}
void OutPortDWord(std::uint32_t port, std::uint32_t value)
{
  WriteAbsolute(port, value);
}

std::uint8_t RelInPortB(std::int32_t card, std::uint32_t offset)
{
  return ReadRelative<std::uint8_t>(card, offset);
}
void RelOutPortB(std::int32_t card, std::uint32_t offset, std::uint8_t value)
{
  WriteRelative(card, offset, value);
}
std::uint16_t RelInPort(std::int32_t card, std::uint32_t offset)
{
  return ReadRelative<std::uint16_t>(card, offset);
}
void RelOutPort(std::int32_t card, std::uint32_t offset, std::uint16_t value)
{
  WriteRelative(card, offset, value);
}
std::int32_t RelInPortL(std::int32_t card, std::uint32_t offset)
{
  return ReadRelative<std::int32_t>(card, offset);
}
void RelOutPortL(std::int32_t card, std::uint32_t offset, std::int32_t value)
{
  WriteRelative(card, offset, value);
}
// With channel 3 selected on card 1, reading offset 0x04 gives 0x07010003: the channel in the low
// byte and the A/D result 0x701 in the upper half.
std::uint32_t RelInPortDWord(std::int32_t card, std::uint32_t offset)
{
  return ReadRelative<std::uint32_t>(card, offset);
}
void RelOutPortDWord(std::int32_t card, std::uint32_t offset, std::uint32_t value)
{
  WriteRelative(card, offset, value);
}
}
