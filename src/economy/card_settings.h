#pragma once

#include "economy/card.h"

namespace nimbrel {

/// The layout settings of one upgrade card.
struct CardSettings {
  const char* cardType;
  double valueCoeff;
  double priceCoeff;
};

// The value coefficients keep the first-launch values true of the formulas at level 1: the hero
// card shows the whole part of its coefficient (1), the earnings card 18 for a coefficient
// between about 1.0842 and 1.0869. The orb card's formula has fixed constants.
// A level-1 battle pays about 250 and a new player starts with 300, so the price coefficients
// put the first upgrades one or two battles away; they sit a little above the reward's growth
// (1.0856 per level, same formula shape), so each later level costs a few battles more.
inline constexpr CardSettings HERO_CARD_SETTINGS{"Vantor", 1.0, 1.1};
inline constexpr CardSettings ORB_CARD_SETTINGS{"Orb", 1.0, 1.098};
inline constexpr CardSettings EARNINGS_CARD_SETTINGS{"Earnings", 1.0855, 1.104};

/// Gives a card the settings of its kind; the layout calls these for its three cards.
inline void configureCard(Card& card, const CardSettings& settings) {
  card.cardType = settings.cardType;
  card.valueCoeff = settings.valueCoeff;
  card.priceCoeff = settings.priceCoeff;
}
inline void configureHeroCard(Card& card) {
  configureCard(card, HERO_CARD_SETTINGS);
}
inline void configureOrbCard(Card& card) {
  configureCard(card, ORB_CARD_SETTINGS);
}
inline void configureEarningsCard(Card& card) {
  configureCard(card, EARNINGS_CARD_SETTINGS);
}

}  // namespace nimbrel
