/*
 * Scores upgrade cards by logarithmic gain per coin and picks one to buy. For each card the search
 * walks up the levels, adding up prices until a level brings a gain, with the gain formula chosen
 * by the card's type. Levels not yet bought are evaluated on the live card itself, which is
 * changed and restored within each forecast.
 */
#include "autoplay/upgrade_advisor.h"

#include <cmath>

#include "economy/card.h"
#include "economy/hero_card.h"
#include "economy/orb_card.h"
#include "hero/vantor.h"

namespace nimbrel {

namespace {

struct CardStep {
  int64_t value = 0;
  int64_t price = 0;
};

// The card's own formulas at another level; the card is left as it was.
CardStep forecast(Card& card, int32_t level) {
  // The formulas write their results into the card, so its value, price and level are saved first
  // and put back before returning.
  const int64_t value = card.value, price = card.price;
  const int32_t current = card.level;
  card.level = level;
  card.calcValue();
  card.calcPrice();
  const CardStep step{card.value, card.price};
  card.value = value;
  card.price = price;
  card.level = current;
  return step;
}

double shotsPerSecondTimesDamage(int32_t level) {
  return double(Vantor::damageAt(level)) / double(Vantor::shootDelayAt(level));
}

}  // namespace

double UpgradeAdvisor::orbGain(Card& card, int32_t from, int32_t to) const {
  const double before = double(forecast(card, from).value);
  const double after = double(forecast(card, to).value);
  if (before <= 0.0) return 0.0;
  // Only the orb's share grows: with a share of 0.5 and a doubled value this is log(0.5 * 2 +
  // 0.5), about 0.41.
  return std::log(orbShare_ * after / before + (1.0 - orbShare_));
}

double UpgradeAdvisor::heroGain(int32_t from, int32_t to) const {
  const double hp = std::log(double(Vantor::hpAt(to)) / double(Vantor::hpAt(from)));
  const double guns = shotsPerSecondTimesDamage(to) / shotsPerSecondTimesDamage(from);
  // Adding the logarithms equals taking the logarithm of hit points times damage; the guns' ratio
  // scales only the ship's share.
  return hp + std::log(orbShare_ + (1.0 - orbShare_) * guns);
}

double UpgradeAdvisor::gain(Card& card, int32_t from, int32_t to) const {
  if (dynamic_cast<OrbCard*>(&card)) return orbGain(card, from, to);
  if (dynamic_cast<HeroCard*>(&card)) return heroGain(from, to);
  return 0.0;
}

double UpgradeAdvisor::worth(Card& card) const {
  const int32_t from = card.level;
  double cost = 0.0;
  for (int32_t to = from + 1; to <= from + LOOK_AHEAD && to <= Card::MAX_LEVEL; ++to) {
    // A card's price is what leaving its level costs, so the first step uses the current price and
    // later steps the forecast for the level before. If level 3 first gains at 6, the cost is the
    // prices at 3, 4 and 5.
    cost += double(to == from + 1 ? card.price : forecast(card, to - 1).price);
    const double g = gain(card, from, to);
    if (g > 0.0) return cost > 0.0 ? g / cost : 0.0;
  }
  return 0.0;
}

Card* UpgradeAdvisor::pick(const std::vector<Card*>& cards, int64_t money) const {
  Card* best = nullptr;
  double bestWorth = 0.0;
  for (Card* c : cards) {
    if (!c || c->level >= Card::MAX_LEVEL) continue;
    const double w = worth(*c);
    // The strict comparison leaves out cards worth 0 and keeps the earlier card on a tie.
    if (w > bestWorth) {
      bestWorth = w;
      best = c;
    }
  }
  return best && best->price <= money ? best : nullptr;
}

Card* UpgradeAdvisor::cheapest(const std::vector<Card*>& cards, int64_t money) {
  Card* best = nullptr;
  for (Card* c : cards)
    if (c && c->level < Card::MAX_LEVEL && c->price <= money && (!best || c->price < best->price))
      best = c;
  return best;
}

}  // namespace nimbrel
