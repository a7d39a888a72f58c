#include "economy/card.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "economy/card_settings.h"
#include "economy/data.h"
#include "economy/earnings_card.h"
#include "economy/hero_card.h"
#include "economy/letter_notation_system.h"
#include "economy/money.h"
#include "economy/orb_card.h"
#include "economy/save_keys.h"
#include "economy_fixture.h"

namespace nimbrel {
namespace {

class CardTest : public test::EconomyTest {
 protected:
  // Registers the upgrade effect, without which a purchase throws before it pays.
  CardTest() {
    money = scene.createObject("Money")->addComponent<Money>();
    money->moneyField = label("MoneyField");
    scene.resources().addTemplate(Card::UPGRADE_EFFECT,
                                  [](platform::Scene& s, const platform::Template&) {
                                    return s.createTemplateRoot("UpgradeEffect");
                                  });
  }
  /// A card with its labels, price box, blocker and hints, like the hub's.
  template <class T>
  T* makeCard(const std::string& name) {
    // The price label sits in a box of its own because display() reads the label's parent to tell
    // whether the price is shown.
    auto* object = scene.createObject(name);
    auto* card = object->addComponent<T>();
    card->valueField = label("Value", object);
    auto* priceBox = scene.createObject("PriceBox", object);
    card->priceField = label("Price", priceBox);
    card->blocker = scene.createObject("Blocker", object);
    card->maxHint = scene.createObject("MaxHint", object);
    card->hint = scene.createObject("Hint", object);
    return card;
  }
  // Turns the visible parts into one string, in the fixed order blocker, hint, price, max. The
  // constants below must keep that order and the trailing space.
  static std::string display(const Card& c) {
    std::string out;
    out += c.blocker->activeSelf() ? "blocker " : "";
    out += c.hint->activeSelf() ? "hint " : "";
    out += c.priceField->gameObject().parent()->activeSelf() ? "price " : "";
    out += c.maxHint->activeSelf() ? "max " : "";
    return out;
  }
  // Writes the two keys a card loads: its type for the 64-bit value, and the type plus "Level" for
  // the level.
  void stored(const std::string& type, int64_t value, int32_t level) {
    store.setLong(type, value);
    store.setInt(type + "Level", level);
    store.save();
  }
  Money* money;
};

constexpr const char* kAvailable = "hint price ";
constexpr const char* kTooExpensive = "blocker price ";
constexpr const char* kMaxed = "blocker max ";

TEST_F(CardTest, KindsStartWithTheirKeysAndCoefficients) {
  auto* hero = makeCard<HeroCard>("Hero");
  auto* orb = makeCard<OrbCard>("Orb");
  auto* earnings = makeCard<EarningsCard>("Earnings");
  EXPECT_EQ(hero->cardType, "Vantor");
  EXPECT_EQ(orb->cardType, "Orb");
  EXPECT_EQ(earnings->cardType, "Earnings");
  // -2 marks a card that has not been loaded, which differs from the 0 that missing keys give.
  for (Card* c : std::vector<Card*>{hero, orb, earnings}) {
    EXPECT_EQ(c->value, -2);
    EXPECT_EQ(c->level, -2);
    EXPECT_EQ(c->price, -2);
  }
  EXPECT_EQ(hero->priceCoeff, HERO_CARD_SETTINGS.priceCoeff);
  EXPECT_EQ(earnings->valueCoeff, EARNINGS_CARD_SETTINGS.valueCoeff);
}

TEST_F(CardTest, TheFormulasGiveTheFirstLaunchValuesAtLevelOne) {
  const struct {
    Card* card;
    int64_t value;
  } rows[] = {{makeCard<HeroCard>("Hero"), 1},
              {makeCard<OrbCard>("Orb"), 5},
              {makeCard<EarningsCard>("Earnings"), 18}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.card->cardType);
    r.card->level = 1;
    r.card->calcValue();
    EXPECT_EQ(r.card->value, r.value);
  }
}

// Expected amounts are floored: whole numbers below 1000, and above that one decimal of the
// thousands unit, as in 22800000 for 22.8 million. Levels 1 and 2 both give 5, so a level up need
// not change the value.
TEST_F(CardTest, OrbValues) {
  auto* orb = makeCard<OrbCard>("Orb");
  const struct {
    int32_t level;
    int64_t value;
  } rows[] = {{1, 5}, {2, 5}, {10, 6}, {50, 15}, {100, 66}, {200, 1500}, {500, 22800000}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.level);
    orb->level = r.level;
    orb->calcValue();
    EXPECT_EQ(orb->value, r.value);
  }
}

TEST_F(CardTest, EarningsAndHeroValuesFollowTheirCoefficients) {
  auto* earnings = makeCard<EarningsCard>("Earnings");
  auto* hero = makeCard<HeroCard>("Hero");
  // Coefficients are set here so the rows do not depend on the card settings.
  earnings->valueCoeff = 1.0855;
  hero->valueCoeff = 1.9;
  const struct {
    int32_t level;
    int64_t earnings;
    int64_t hero;
  } rows[] = {
      {2, 19, 2}, {10, 28, 10}, {100, 162, 100}, {500, 934300, 500}, {999, 201400000000, 999}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.level);
    earnings->level = hero->level = r.level;
    earnings->calcValue();
    hero->calcValue();
    EXPECT_EQ(earnings->value, r.earnings);
    EXPECT_EQ(hero->value, r.hero);
  }
}

// The coefficient is set per row, and the prices are floored in the same way as values: 5600 is
// 5.6 thousand.
TEST_F(CardTest, PricesFollowTheCurve) {
  auto* card = makeCard<OrbCard>("Orb");
  const struct {
    double coeff;
    int32_t level;
    int64_t price;
  } rows[] = {
      {1.1, 1, 433},        {1.1, 2, 443},
      {1.1, 100, 5600},     {1.1, 999, 813000000000000},
      {1.08560784, 1, 253}, {1.104, 500, 1100000000},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.level);
    card->priceCoeff = r.coeff;
    card->level = r.level;
    card->calcPrice();
    EXPECT_EQ(card->price, r.price);
  }
}

// Converting a double beyond the 64-bit range to an integer is undefined in C++, so the price has
// to stop at the largest int64_t. The rows get there through the level, through the coefficient,
// and with 1e300 already at level 1.
TEST_F(CardTest, PricesAtHugeLevelsSaturate) {
  auto* card = makeCard<OrbCard>("Orb");
  const struct {
    double coeff;
    int32_t level;
  } rows[] = {{1.104, 5000}, {1.104, std::numeric_limits<int32_t>::max()}, {8.0, 999}, {1e300, 1}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.level);
    card->priceCoeff = r.coeff;
    card->level = r.level;
    card->calcPrice();
    EXPECT_EQ(card->price, std::numeric_limits<int64_t>::max());
  }
  // The value saturates too, and then floors like any other amount.
  card->level = std::numeric_limits<int32_t>::max();
  card->calcValue();
  // The largest int64_t is about 9.22e18, which floors to 9.2e18; the price above keeps the
  // unfloored maximum.
  EXPECT_EQ(card->value, 9200000000000000000);
}

TEST_F(CardTest, AvailableFromExactlyThePrice) {
  auto* card = makeCard<OrbCard>("Orb");
  stored("Orb", 5, 1);
  Card::findAll();
  Card::loadAll();
  // Built after loadAll, because the amounts use the loaded price, which is -2 before that.
  const struct {
    int64_t money;
    const char* display;
  } rows[] = {{card->price, kAvailable},
              {card->price - 1, kTooExpensive},
              {0, kTooExpensive},
              {card->price * 10, kAvailable}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.money);
    Data::money = r.money;
    Card::refreshAll();
    EXPECT_EQ(display(*card), r.display);
  }
}

TEST_F(CardTest, APurchasePaysLevelsUpSavesAndRedraws) {
  auto* orb = makeCard<OrbCard>("Orb");
  stored("Orb", 5, 1);
  Card::findAll();
  Card::loadAll();
  const int64_t price = orb->price;
  // Pays the price exactly and leaves 1000, shown as "1k".
  Data::money = price + 1000;
  Card::refreshAll();
  std::vector<int32_t> seenLevels;
  // Reads the store instead of the card, so it proves the new level is already written when
  // handlers run.
  orb->upgradeEvent.push_back([&] { seenLevels.push_back(store.getInt("OrbLevel")); });
  // Like the orb's own upgrade, a handler that keeps a value of its own.
  orb->upgradeEvent.push_back([&] {
    store.setInt(save_keys::ORB_SPEED, -536);
    // A save inside the handler must join the purchase's own, since the count below may grow by
    // one only.
    store.save();
  });
  const int saves = store.saveCount();

  orb->onPurchase();
  EXPECT_EQ(store.saveCount(), saves + 1) << "payment, level, value and speed in one commit";
  for (const char* key :
       {save_keys::MONEY, save_keys::ORB, save_keys::ORB_LEVEL, save_keys::ORB_SPEED})
    EXPECT_TRUE(store.isCommitted(key)) << key;
  EXPECT_EQ(Data::money, 1000);
  EXPECT_EQ(store.getLong(save_keys::MONEY), 1000);
  EXPECT_EQ(money->moneyField->text, "1k");
  EXPECT_EQ(orb->level, 2);
  // Level 2 still gives 5, as in the table of orb values.
  EXPECT_EQ(orb->value, 5);
  EXPECT_GT(orb->price, price);
  EXPECT_EQ(store.getInt("OrbLevel"), 2);
  EXPECT_EQ(store.getLong("Orb"), 5);
  EXPECT_EQ(orb->priceField->text, LetterNotationSystem::FormatNumber(double(orb->price), 3));
  EXPECT_EQ(orb->valueField->text, "5");
  EXPECT_EQ(seenLevels, (std::vector<int32_t>{2})) << "handlers see the new level";
  EXPECT_EQ(haptics.played,
            std::vector<platform::HapticPattern>{platform::HapticPattern::MediumImpact});
}

TEST_F(CardTest, APurchaseCreatesTheUpgradeEffectUnderTheCard) {
  auto* orb = makeCard<OrbCard>("Orb");
  stored("Orb", 5, 1);
  Card::findAll();
  Card::loadAll();
  Data::money = 1000000;
  orb->onPurchase();
  platform::GameObject* effect = orb->gameObject().find("UpgradeEffect");
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(effect->parent(), &orb->gameObject());
}

// A scene that lacks the upgrade effect: a build that forgot to register it.
class CardWithoutEffectTest : public test::EconomyTest {};

// The missing template has to be noticed before anything changes: money, level, stored level and
// save count all stay as they were.
TEST_F(CardWithoutEffectTest, APurchaseFailsNamingTheEffectBeforeItPays) {
  scene.createObject("Money")->addComponent<Money>();
  auto* orb = scene.createObject("Orb")->addComponent<OrbCard>();
  store.setLong("Orb", 5);
  store.setInt("OrbLevel", 1);
  store.save();
  Card::findAll();
  Card::loadAll();
  Data::money = 1000000;
  const int saves = store.saveCount();
  // Caught by hand so the message can be searched for the effect's name; a purchase that goes
  // through reaches ADD_FAILURE.
  try {
    orb->onPurchase();
    ADD_FAILURE() << "a purchase without its effect went through";
  } catch (const std::out_of_range& e) {
    EXPECT_NE(std::string(e.what()).find(Card::UPGRADE_EFFECT), std::string::npos) << e.what();
  }
  EXPECT_EQ(Data::money, 1000000);
  EXPECT_EQ(orb->level, 1);
  EXPECT_EQ(store.getInt("OrbLevel"), 1);
  EXPECT_EQ(store.saveCount(), saves);
}

TEST_F(CardTest, ThePurchaseToTheLastLevelLeavesTheCardMaxed) {
  auto* orb = makeCard<OrbCard>("Orb");
  stored("Orb", 1000, 999);
  Card::findAll();
  Card::loadAll();
  // The exact price, so the payment leaves 0.
  Data::money = orb->price;
  Card::refreshAll();
  ASSERT_EQ(display(*orb), kAvailable);
  const std::string priceShown = orb->priceField->text;

  orb->onPurchase();
  EXPECT_EQ(orb->level, 1000);
  EXPECT_EQ(store.getInt("OrbLevel"), 1000);
  EXPECT_EQ(Data::money, 0);
  EXPECT_EQ(display(*orb), kMaxed);
  EXPECT_EQ(orb->priceField->text, priceShown) << "the hidden price label is left as it was";
  // Even the largest amount must not bring back the hint or the price at level 1000.
  Data::money = std::numeric_limits<int64_t>::max();
  Card::refreshAll();
  EXPECT_EQ(display(*orb), kMaxed) << "no amount of money buys past the last level";
}

TEST_F(CardTest, APurchaseOfACardNotAvailableChangesNothing) {
  constexpr int64_t kRich = std::numeric_limits<int64_t>::max();
  const struct {
    int32_t level;
    int64_t money;
    bool belowPrice;  // money is that much off the price
  } rows[] = {{1, -1, true},
              {999, -1, true},
              {1, -990, false},  // a debt an older game left buys nothing either
              {1000, kRich, false},
              {1200, kRich, false}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.level);
    auto* orb = makeCard<OrbCard>("Orb" + std::to_string(r.level));
    stored("Orb", 5, r.level);
    Card::findAll();
    Card::loadAll();
    const int64_t money = r.belowPrice ? orb->price + r.money : r.money;
    Data::money = money;
    Card::refreshAll();
    ASSERT_NE(display(*orb), kAvailable);
    int fired = 0;
    orb->upgradeEvent.push_back([&] { ++fired; });
    const int saves = store.saveCount();
    haptics.played.clear();

    orb->onPurchase();
    EXPECT_EQ(Data::money, money);
    EXPECT_EQ(orb->level, r.level);
    EXPECT_EQ(store.getInt("OrbLevel"), r.level);
    EXPECT_EQ(store.saveCount(), saves) << "nothing is written";
    EXPECT_EQ(fired, 0);
    EXPECT_TRUE(haptics.played.empty());
    EXPECT_EQ(orb->gameObject().find("UpgradeEffect"), nullptr);
    orb->gameObject().setActive(false);
  }
}

TEST_F(CardTest, APurchaseBlocksAnotherCardThatIsNowTooExpensive) {
  auto* hero = makeCard<HeroCard>("Hero");
  auto* orb = makeCard<OrbCard>("Orb");
  stored("Vantor", 1, 1);
  stored("Orb", 5, 1);
  Card::findAll();
  Card::loadAll();
  // Enough for either card alone but one short of both: after the hero is paid for, the orb's
  // price minus 1 is left. No refreshAll follows the purchase, so onPurchase itself must redraw
  // the other card.
  Data::money = hero->price + orb->price - 1;
  Card::refreshAll();
  ASSERT_EQ(display(*hero), kAvailable);
  ASSERT_EQ(display(*orb), kAvailable);

  hero->onPurchase();
  EXPECT_EQ(display(*orb), kTooExpensive);
}

TEST_F(CardTest, StartUpShowsTheStoredValuesAsStored) {
  auto* hero = makeCard<HeroCard>("Hero");
  auto* orb = makeCard<OrbCard>("Orb");
  auto* earnings = makeCard<EarningsCard>("Earnings");
  auto* hidden = makeCard<OrbCard>("HiddenOrb");
  hidden->gameObject().setActive(false);
  // The stored values differ from what the formulas give at these levels, so a card that
  // recalculated on loading would be noticed.
  stored("Vantor", 1567, 12);
  stored("Orb", 1567, 10);  // the formula would give 6 at level 10
  stored("Earnings", 123456, 1000);
  Data::money = 1000;

  Card::findAll();
  ASSERT_EQ(Card::cards.size(), 3u) << "inactive cards are not collected";
  Card::loadAll();
  Card::refreshAll();
  EXPECT_EQ(hero->value, 1567);
  EXPECT_EQ(hero->valueField->text, "1567") << "the hero card shows plain digits";
  EXPECT_EQ(orb->value, 1567);
  EXPECT_EQ(orb->valueField->text, "1.567k");
  EXPECT_EQ(orb->level, 10);
  EXPECT_EQ(earnings->valueField->text, "123.456k");

  // Added after findAll, so it is not in the list; it works out the price for level 10
  // independently of loading.
  auto* probe = makeCard<OrbCard>("Probe");
  probe->priceCoeff = orb->priceCoeff;
  probe->level = 10;
  probe->calcPrice();
  EXPECT_EQ(orb->price, probe->price) << "the price comes from the stored level";
  EXPECT_EQ(orb->priceField->text, LetterNotationSystem::FormatNumber(double(orb->price), 3));
  EXPECT_EQ(earnings->price, -2) << "no price is worked out at the last level";
  EXPECT_EQ(earnings->priceField->text, "");
  EXPECT_EQ(display(*earnings), kMaxed);
  EXPECT_EQ(hidden->level, -2);
}

// Loaded directly, without findAll. A level of 0 must still lead to a positive price.
TEST_F(CardTest, MissingKeysLoadAsZero) {
  auto* orb = makeCard<OrbCard>("Orb");
  orb->load();
  EXPECT_EQ(orb->value, 0);
  EXPECT_EQ(orb->level, 0);
  EXPECT_GT(orb->price, 0);
}

TEST_F(CardTest, TheHeroCardFloorsItsPriceLabel) {
  auto* hero = makeCard<HeroCard>("Hero");
  hero->level = 1;
  hero->value = 1500;
  // Set by hand to tell the labels apart: the hero card cuts it to 123.4k, while the orb card
  // below shows 123.456k.
  hero->price = 123456;  // not a floored amount
  hero->refreshValues();
  EXPECT_EQ(hero->priceField->text, "123.4k");
  EXPECT_EQ(hero->valueField->text, "1500");
  hero->level = 1000;
  hero->refreshValues();
  EXPECT_EQ(hero->priceField->text, "123.4k") << "the hero card writes its price at every level";

  auto* orb = makeCard<OrbCard>("Orb");
  orb->level = 1;
  orb->value = 1500;
  orb->price = 123456;
  orb->refreshValues();
  EXPECT_EQ(orb->valueField->text, "1.5k");
  EXPECT_EQ(orb->priceField->text, "123.456k");
}

}  // namespace
}  // namespace nimbrel
