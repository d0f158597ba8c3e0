#pragma once

#include <cstdint>

namespace KPXWDMSim {

bool CardExists(std::int32_t card);

// The card's I/O window as the bus sees it: 0xFF where nothing answers, and
// writes reach only the writable registers.
std::uint8_t ReadByte(std::int32_t card, std::uint64_t offset);
void WriteByte(std::int32_t card, std::uint64_t offset, std::uint8_t value);

// The card's own view, for the watchdog calls: any register of an existing card.
std::uint32_t Register32(std::int32_t card, std::uint32_t offset);
void SetRegister32(std::int32_t card, std::uint32_t offset, std::uint32_t value);
void ResetWatchdog(std::int32_t card);

} // namespace KPXWDMSim
