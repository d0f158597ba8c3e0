#pragma once

#include <cstdint>

namespace KPXWDMSim {

inline constexpr std::int32_t kMaxCards = 16;

// The count GetNumCards reports. Which source file defines it decides where
// the count comes from: the environment, or a number fixed at build time.
std::int32_t ReportedCardCount();

} // namespace KPXWDMSim
