#pragma once

// The C interface of the card driver library: its 33 entry points, listed
// once, and the type of each, shared by the binding, which looks them up, and
// by the simulated library, which exports them. Cards are numbered from 0. Calls
// that can fail return one of the KPXWDM_ status codes; port reads of a
// missing card or port return all bits set, and port writes to them are lost.

#include <cstdint>

inline constexpr std::int32_t KPXWDM_OK = 0;
inline constexpr std::int32_t KPXWDM_NO_CARD = -1;
inline constexpr std::int32_t KPXWDM_TIMEOUT = -2;
inline constexpr std::int32_t KPXWDM_INVALID_ARGUMENT = -3;

// Watchdog status bits, as WDGReadStatus reports them.
inline constexpr std::uint32_t KPXWDM_WDG_RUNNING = 0x1;
inline constexpr std::uint32_t KPXWDM_WDG_EXPIRED = 0x2;
inline constexpr std::uint32_t KPXWDM_WDG_IRQ_PENDING = 0x4;

// The entry points in the order the binding resolves them: X(Name) for each,
// whose type is TName below. The binding's pointers, the simulated library's
// exports and the tests' lists are expanded from it.
#define KPXWDM_ENTRY_POINTS(X) \
  X(GetNumCards) \
  X(QueryCardInfo) \
  X(QueryBARBase) \
  X(WaitForIRQ) \
  X(COSWaitForIRQ) \
  X(WDGHandleIRQ) \
  X(AbortRequest) \
  X(CloseCard) \
  X(WDGInit) \
  X(WDGSetTimeout) \
  X(WDGSetResetDuration) \
  X(WDGPet) \
  X(WDGReadTemp) \
  X(WDGReadStatus) \
  X(WDGStart) \
  X(WDGStop) \
  X(EmergencyReboot) \
  X(InPortB) \
  X(OutPortB) \
  X(InPort) \
  X(OutPort) \
  X(InPortL) \
  X(OutPortL) \
  X(InPortDWord) \
  X(OutPortDWord) \
  X(RelInPortB) \
  X(RelOutPortB) \
  X(RelInPort) \
  X(RelOutPort) \
  X(RelInPortL) \
  X(RelOutPortL) \
  X(RelInPortDWord) \
  X(RelOutPortDWord)

extern "C" {

struct TKPXWDMCardInfo {
  std::uint32_t SerialNumber;
  std::uint16_t Revision;
  std::uint8_t Bus;
  std::uint8_t Slot;
};

using TGetNumCards = std::int32_t();
using TQueryCardInfo = std::int32_t(std::int32_t card, TKPXWDMCardInfo* info);
// The I/O base of one of the card's base address registers.
using TQueryBARBase = std::int32_t(std::int32_t card, std::int32_t bar, std::uint32_t* base);
using TWaitForIRQ = std::int32_t(std::int32_t card, std::uint32_t timeoutMs);
// Waits for a change of state of the card's inputs and reports which changed.
using TCOSWaitForIRQ = std::int32_t(std::int32_t card, std::uint32_t timeoutMs, std::uint32_t* changedInputs);
using TWDGHandleIRQ = std::int32_t(std::int32_t card);
using TAbortRequest = std::int32_t(std::int32_t card);
using TCloseCard = std::int32_t(std::int32_t card);
using TWDGInit = std::int32_t(std::int32_t card);
using TWDGSetTimeout = std::int32_t(std::int32_t card, std::uint32_t milliseconds);
using TWDGSetResetDuration = std::int32_t(std::int32_t card, std::uint32_t milliseconds);
using TWDGPet = std::int32_t(std::int32_t card);
using TWDGReadTemp = std::int32_t(std::int32_t card, std::int32_t* tenthsOfDegreeCelsius);
using TWDGReadStatus = std::int32_t(std::int32_t card, std::uint32_t* status);
using TWDGStart = std::int32_t(std::int32_t card);
using TWDGStop = std::int32_t(std::int32_t card);
using TEmergencyReboot = std::int32_t(std::int32_t card);

// Absolute I/O ports.
using TInPortB = std::uint8_t(std::uint32_t port);
using TOutPortB = void(std::uint32_t port, std::uint8_t value);
using TInPort = std::uint16_t(std::uint32_t port);
using TOutPort = void(std::uint32_t port, std::uint16_t value);
using TInPortL = std::int32_t(std::uint32_t port);
using TOutPortL = void(std::uint32_t port, std::int32_t value);
using TInPortDWord = std::uint32_t(std::uint32_t port);
using TOutPortDWord = void(std::uint32_t port, std::uint32_t value);

// Ports relative to the card's I/O base.
using TRelInPortB = std::uint8_t(std::int32_t card, std::uint32_t offset);
using TRelOutPortB = void(std::int32_t card, std::uint32_t offset, std::uint8_t value);
using TRelInPort = std::uint16_t(std::int32_t card, std::uint32_t offset);
using TRelOutPort = void(std::int32_t card, std::uint32_t offset, std::uint16_t value);
using TRelInPortL = std::int32_t(std::int32_t card, std::uint32_t offset);
using TRelOutPortL = void(std::int32_t card, std::uint32_t offset, std::int32_t value);
using TRelInPortDWord = std::uint32_t(std::int32_t card, std::uint32_t offset);
using TRelOutPortDWord = void(std::int32_t card, std::uint32_t offset, std::uint32_t value);
}
