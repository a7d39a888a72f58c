/*
 * Derives the card's value from an exponential curve in the level, storing it before the base
 * class calculation runs.
 */
#include "economy/earnings_card.h"

#include <cmath>

#include "common/numbers.h"
#include "common/saturating_math.h"
#include "economy/card_settings.h"

namespace nimbrel {

EarningsCard::EarningsCard() {
  configureEarningsCard(*this);
}

void EarningsCard::calcValue() {
  value = rawValueAt(level);
  Card::calcValue();
}

int64_t EarningsCard::rawValueAt(int32_t atLevel) const {
  const double raw =
      (std::pow(valueCoeff, 0.3 * static_cast<double>(int64_t{atLevel} + 300)) + 5000.0) * 1.05 /
      400.0;
  // Adding the level separates neighbouring levels even where the converted curve gives both the
  // same number.
  return addSaturated(toInt64Saturated(raw), int64_t{atLevel});
}

}  // namespace nimbrel
