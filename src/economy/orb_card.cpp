/*
 * Derives the orb card's value from an exponential curve in the level.
 */
#include "economy/orb_card.h"

#include <cmath>

#include "common/numbers.h"
#include "economy/card_settings.h"

namespace nimbrel {

OrbCard::OrbCard() {
  configureOrbCard(*this);
}

void OrbCard::calcValue() {
  value = rawValueAt(level);
  Card::calcValue();
}

int64_t OrbCard::rawValueAt(int32_t atLevel) const {
  const double r =
      (std::pow(1.11241, 0.3 * static_cast<double>(int64_t{atLevel} + 79)) + 12.0) * 1.05;
  // Rounded before the division: level 1 gives r near 26.14, so 26 / 5 = 5.2 becomes 5.
  return toInt64Saturated(std::nearbyint(r) / 5.0);
}

}  // namespace nimbrel
