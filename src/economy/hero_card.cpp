/*
 * Computes the hero card's value from its coefficient and level, and draws the value and price
 * labels where they exist.
 */
#include "economy/hero_card.h"

#include <string>

#include "common/numbers.h"
#include "common/saturating_math.h"
#include "economy/card_settings.h"
#include "economy/letter_notation_system.h"
#include "economy/nearest_flooring_system.h"

namespace nimbrel {

HeroCard::HeroCard() {
  configureHeroCard(*this);
}

void HeroCard::calcValue() {
  value = rawValueAt(level);
  Card::calcValue();
}

int64_t HeroCard::rawValueAt(int32_t atLevel) const {
  // Level 1 gives the converted coefficient itself; with a coefficient of 10, level 5 gives 14.
  return addSaturated(toInt64Saturated(valueCoeff), int64_t{atLevel} - 1);
}

void HeroCard::refreshValues() {
  if (valueField) valueField->setText(std::to_string(value));
  // Only the label is floored: a price of 1234 shows as 1.2k and stays 1234.
  if (priceField)
    priceField->setText(LetterNotationSystem::FormatNumber(
        NearestFlooringSystem::Floor(static_cast<double>(price)), 3));
}

}  // namespace nimbrel
