/*
 * Reports a card count fixed at build time through KPXWDMSIM_FIXED_CARD_COUNT.
 */
#include "KPXWDMSim/CardCount.h"

namespace KPXWDMSim {

std::int32_t ReportedCardCount()
{
  return KPXWDMSIM_FIXED_CARD_COUNT;
}

} // namespace KPXWDMSim
