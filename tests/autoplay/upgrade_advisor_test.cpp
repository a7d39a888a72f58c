/*
 * Checks which upgrade card the advisor would buy, using real card components in a bare scene
 * backed by an in-memory store. The fixture makes cards at chosen levels. The table then runs the
 * full choice, which weighs the orb's share of the damage, the prices and the money at hand, while
 * further tests look at the worth of a single card and at the simpler rule that goes by price
 * alone.
 */
#include "autoplay/upgrade_advisor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "economy/card.h"
#include "economy/earnings_card.h"
#include "economy/hero_card.h"
#include "economy/orb_card.h"
#include "platform/scene/scene.h"
#include "platform/store/memory_settings_store.h"

namespace nimbrel {
namespace {

// The three hub cards with the game's settings, at chosen levels, outside any layout.
class UpgradeAdvisorTest : public ::testing::Test {
 protected:
  template <class T>
  T* card(int32_t level) {
    // The level goes in first because price and value are worked out from it. A card at the last
    // level has no next one to pay for, so its price is not calculated.
    T* c = scene.createObject("Card")->addComponent<T>();
    c->level = level;
    if (level < Card::MAX_LEVEL) c->calcPrice();
    c->calcValue();
    return c;
  }

  // Declared before the scene, which holds a pointer to it: members are destroyed in reverse
  // order, so the store outlives the scene.
  platform::MemorySettingsStore store;
  platform::Scene scene{platform::Services{.store = &store}};
};

struct Choice {
  const char* name;
  // From 0, where the ship deals all the damage, to 1, where the orb does.
  double orbShare;
  int32_t heroLevel;  // 0: the card is not there
  int32_t orbLevel;
  int32_t earningsLevel;
  int64_t money;
  const char* expected;  // the card type bought, or "" for nothing
};

void PrintTo(const Choice& c, std::ostream* os) {
  *os << c.name;
}

class UpgradeAdvisorChoice : public UpgradeAdvisorTest,
                             public ::testing::WithParamInterface<Choice> {};

TEST_P(UpgradeAdvisorChoice, BuysWhatAddsMostToTheOddsPerCoin) {
  const Choice& c = GetParam();
  std::vector<Card*> cards;
  if (c.heroLevel > 0) cards.push_back(card<HeroCard>(c.heroLevel));
  if (c.orbLevel > 0) cards.push_back(card<OrbCard>(c.orbLevel));
  if (c.earningsLevel > 0) cards.push_back(card<EarningsCard>(c.earningsLevel));
  const Card* bought = UpgradeAdvisor(c.orbShare).pick(cards, c.money);
  // No purchase comes back as null, which is turned into an empty string to match the table.
  EXPECT_EQ(bought ? bought->cardType : std::string(), c.expected);
}

constexpr int64_t kRich = 1'000'000'000;

// The orb card at level 50 costs 1600 and the hero card 5200.
INSTANTIATE_TEST_SUITE_P(
    Cases, UpgradeAdvisorChoice,
    ::testing::Values(Choice{"ShipDealingEveryHitBuysTheShip", 0.0, 50, 50, 50, kRich, "Vantor"},
                      Choice{"OrbDealingMostHitsBuysTheOrb", 0.95, 50, 50, 50, kRich, "Orb"},
                      Choice{"EarlyHitPointsOutweighADeadOrbLevel", 0.95, 1, 1, 1, kRich, "Vantor"},
                      Choice{"OrbLevelsThatAddNothingAreLookedPast", 1.0, 0, 1, 0, kRich, "Orb"},
                      Choice{"IncomeIsWorthNothingToAPlayerWhoNeverLeaves", 0.95, 0, 0, 1, kRich,
                             ""},
                      Choice{"AMaxedCardIsNeverBought", 0.95, 50, 1000, 0, kRich, "Vantor"},
                      Choice{"OneCoinShortOfTheBestBuysNothing", 0.95, 50, 50, 1, 1599, ""},
                      Choice{"ExactlyThePriceOfTheBestBuysIt", 0.95, 50, 50, 1, 1600, "Orb"}),
    [](const ::testing::TestParamInfo<Choice>& info) { return std::string(info.param.name); });

TEST_F(UpgradeAdvisorTest, TheOrbIsWorthMoreTheMoreOfTheDamageItDeals) {
  auto* orb = card<OrbCard>(50);
  auto* hero = card<HeroCard>(50);
  // The starting values are checks too: the first orb worth must be above 0 and the first hero
  // worth below 1.
  double previousOrb = 0.0, previousHero = 1.0;
  for (double share : {0.1, 0.5, 0.9, 1.0}) {
    const UpgradeAdvisor advisor(share);
    EXPECT_GT(advisor.worth(*orb), previousOrb) << share;
    EXPECT_LT(advisor.worth(*hero), previousHero) << share;
    previousOrb = advisor.worth(*orb);
    previousHero = advisor.worth(*hero);
  }
}

TEST_F(UpgradeAdvisorTest, JudgingACardLeavesItAsItWas) {
  auto* orb = card<OrbCard>(1);
  const int64_t value = orb->value, price = orb->price;
  // A worth above 0 shows that the card really was judged, so the unchanged fields below mean
  // something.
  EXPECT_GT(UpgradeAdvisor(1.0).worth(*orb), 0.0);
  EXPECT_EQ(orb->level, 1);
  EXPECT_EQ(orb->value, value);
  EXPECT_EQ(orb->price, price);
}

TEST_F(UpgradeAdvisorTest, TheCheapestRuleTakesTheLowestPriceItCanPayIncomeIncluded) {
  auto* hero = card<HeroCard>(30);
  auto* orb = card<OrbCard>(20);
  auto* income = card<EarningsCard>(1);
  auto* top = card<OrbCard>(Card::MAX_LEVEL);
  top->price = 0;  // a card at its last level is never bought, whatever it shows
  // The null entry must be passed over, just like the maxed card whose price of 0 would otherwise
  // win.
  const std::vector<Card*> cards{hero, orb, income, top, nullptr};
  // The cases below rely on this order of prices, income then orb then hero, so the test stops
  // here if the cards' settings change it.
  ASSERT_LT(income->price, orb->price);
  ASSERT_LT(orb->price, hero->price);
  struct Case {
    int64_t money;
    Card* bought;
  };
  // One coin short buys nothing, the exact price is enough, and ten times the hero's price still
  // buys the income card.
  for (const Case& c : {Case{income->price - 1, nullptr}, Case{income->price, income},
                        Case{hero->price * 10, income}}) {
    EXPECT_EQ(UpgradeAdvisor::cheapest(cards, c.money), c.bought) << c.money << " coins";
  }
  // The money would pay for the hero card as well, but the orb card costs less.
  EXPECT_EQ(UpgradeAdvisor::cheapest({hero, orb}, hero->price), orb);
}

}  // namespace
}  // namespace nimbrel
