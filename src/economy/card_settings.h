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
// The price coefficients were chosen with the economy simulator (see the README): a battle a
// level up to about level 100, level 100 within the first day, about 15 battles a level near
// 1000. The income card's price grows a little slower than the orb's, so that a player who
// keeps it no dearer than the orb still gets a tenth to a fifth of a sitting's income from a
// three-hour absence late in the game.
inline constexpr CardSettings HERO_CARD_SETTINGS{"Vantor", 1.0, 1.12};
inline constexpr CardSettings ORB_CARD_SETTINGS{"Orb", 1.0, 1.102};
inline constexpr CardSettings EARNINGS_CARD_SETTINGS{"Earnings", 1.0855, 1.098};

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
