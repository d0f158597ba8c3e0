#pragma once

// A simulated card driver library, so that the cards window and the
// calibration cycle can run without hardware. It exports the driver's 33
// entry points and answers them from a register file per card.
//
// Cards: GetNumCards reports KPXWDM_SIM_CARDS from the environment, read at
// each call (a whole number from 0 to 16), or 2 when it is unset or invalid.
// Cards 0 to count - 1 exist.
//
// I/O: card n decodes the absolute ports kIoBase + n * kIoBaseStride onward
// (QueryBARBase reports that base for BAR 0); the Rel* calls take offsets
// from it. Wider accesses are little-endian byte sequences. Bytes outside a
// register window, of a card that does not exist or of any other port read
// 0xFF; writes there and to read-only registers are lost.
//
// Register window of a card (offset, width in bits, access):
//   0x00 16 R   identification, kIdentification
//   0x02  8 R   card index
//   0x03  8 R   revision, kRevision
//   0x04  8 RW  A/D channel select, 0 to 7 (higher bits are dropped)
//   0x06 16 R   A/D result of the selected channel:
//               0x100 * (2 * channel + 1) + card index, 12 bits
//   0x08 32 RW  watchdog timeout in ms, 1000 after WDGInit
//   0x0C 32 RW  watchdog reset duration in ms, 200 after WDGInit
//   0x10 32 R   watchdog status, the KPXWDM_WDG_ bits
//   0x14 32 R   number of WDGPet calls since WDGInit
//   0x18 16 R   temperature in tenths of a degree Celsius: 250 + 5 * card index
//   0x1C 32 RW  scratch
//
// The watchdog never expires by itself; EmergencyReboot marks it expired with
// an interrupt pending instead of resetting anything. No call waits: the
// waits return KPXWDM_OK when a watchdog interrupt is pending, otherwise
// KPXWDM_TIMEOUT at once.

#include "LLKPXWDM/KPXWDM.h"

#ifdef _WIN32
#define KPXWDMSIM_EXPORT __declspec(dllexport)
#else
#define KPXWDMSIM_EXPORT __attribute__((visibility("default")))
#endif

namespace KPXWDMSim {

inline constexpr std::uint32_t kIoBase = 0xE000;
inline constexpr std::uint32_t kIoBaseStride = 0x100;
inline constexpr std::uint32_t kRegisterWindowSize = 0x20;
inline constexpr std::uint16_t kIdentification = 0x5744;
inline constexpr std::uint8_t kRevision = 1;

inline constexpr std::uint32_t kRegIdentification = 0x00;
inline constexpr std::uint32_t kRegCardIndex = 0x02;
inline constexpr std::uint32_t kRegRevision = 0x03;
inline constexpr std::uint32_t kRegAdChannel = 0x04;
inline constexpr std::uint32_t kRegAdResult = 0x06;
inline constexpr std::uint32_t kRegWdgTimeout = 0x08;
inline constexpr std::uint32_t kRegWdgResetDuration = 0x0C;
inline constexpr std::uint32_t kRegWdgStatus = 0x10;
inline constexpr std::uint32_t kRegWdgPetCount = 0x14;
inline constexpr std::uint32_t kRegTemperature = 0x18;
inline constexpr std::uint32_t kRegScratch = 0x1C;

} // namespace KPXWDMSim

#define KPXWDMSIM_DECLARE(Name) KPXWDMSIM_EXPORT T##Name Name;
extern "C" {
KPXWDM_ENTRY_POINTS(KPXWDMSIM_DECLARE)
}
#undef KPXWDMSIM_DECLARE
