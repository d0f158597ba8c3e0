#include <cstdlib>

#include "KPXWDMSim/CardCount.h"

namespace KPXWDMSim {

namespace {

constexpr std::int32_t kDefaultCards = 2;

} // namespace

// Parsed with the C library: a C++ template parser would leave unique symbols
// in the library, and the loader never unloads such a library.
std::int32_t ReportedCardCount()
{
  const char* setting = std::getenv("KPXWDM_SIM_CARDS");
  if (setting == nullptr || *setting == '\0')
    return kDefaultCards;
  char* end = nullptr;
  const long count = std::strtol(setting, &end, 10);
  const bool wholeNumber = *end == '\0';
  return wholeNumber && count >= 0 && count <= kMaxCards ? static_cast<std::int32_t>(count) : kDefaultCards;
}

} // namespace KPXWDMSim
