/*
 * Computes the offline-earnings card's value from its level, then lets the base Card finish.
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
  const double raw =
      (std::pow(valueCoeff, 0.3 * static_cast<double>(int64_t{level} + 300)) + 5000.0) * 1.05 /
      400.0;
  // Adding the level keeps the value rising where the truncated curve repeats.
  value = addSaturated(toInt64Saturated(raw), int64_t{level});
  Card::calcValue();
}

}  // namespace nimbrel
