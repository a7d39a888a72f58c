// What the hub's cards tell beside their values: the unit, the next purchase's gain, and the
// price's look when it cannot be paid.

#include "flow/card_face.h"

#include <gtest/gtest.h>

#include <string>

#include "economy/card.h"
#include "economy/data.h"
#include "economy/letter_notation_system.h"
#include "economy/money.h"
#include "hero/vantor.h"
#include "platform/scene/ui.h"
#include "support/game_world.h"

namespace nimbrel {
namespace {

using testing::GameWorld;

// The value the purchase path itself (calcValue) gives at a level.
int64_t valueByPurchase(Card& card, int32_t level) {
  const int32_t kept = card.level;
  const int64_t keptValue = card.value;
  card.level = level;
  card.calcValue();
  const int64_t v = card.value;
  card.level = kept;
  card.value = keptValue;
  return v;
}

// "+N unit", built by appending (GCC 12 warns falsely on "+" + a temporary string).
std::string plus(int64_t n, const std::string& unit, bool letters = true) {
  std::string out = "+";
  out += letters
             ? LetterNotationSystem::FormatNumber(double(n), LetterNotationSystem::SHOWN_DECIMALS)
             : std::to_string(n);
  out += " ";
  out += unit;
  return out;
}

struct Kind {
  const char* object;
  CardFace::Kind kind;
  const char* unit;
};

const Kind kKinds[] = {{"OrbCard", CardFace::Kind::Orb, "dmg"},
                       {"EarningsCard", CardFace::Kind::Income, "/min"}};

// For every level: the gain shown is the formula's next value minus this one, in letter
// notation; where a purchase adds nothing yet, the first level that does and what it adds.
TEST(CardFace, TheGainIsTheNextLevelsValueMinusThisOne) {
  GameWorld w;
  w.start();
  for (const Kind& k : kKinds) {
    Card* card = w.find(k.object)->getComponent<Card>();
    ASSERT_NE(card, nullptr);
    int rising = 0, waiting = 0;
    for (int32_t level = 1; level < Card::MAX_LEVEL; ++level) {
      card->level = level;
      const int64_t now = valueByPurchase(*card, level);
      const int64_t next = valueByPurchase(*card, level + 1);
      const std::string shown = CardFace::gainText(*card, k.kind);
      if (next > now) {
        ++rising;
        EXPECT_EQ(shown, plus(next - now, k.unit)) << k.object << " at level " << level;
        continue;
      }
      ++waiting;
      int32_t rise = level + 1;
      while (rise < Card::MAX_LEVEL && valueByPurchase(*card, rise) <= now) ++rise;
      std::string unit = k.unit;
      unit += " at lvl ";
      unit += std::to_string(rise);
      EXPECT_EQ(shown, plus(valueByPurchase(*card, rise) - now, unit))
          << k.object << " at level " << level;
    }
    EXPECT_GT(rising, 0) << k.object;
    EXPECT_GT(waiting, 0) << k.object << ": the table must reach a level where nothing rises";
  }
}

TEST(CardFace, TheShipCardTellsItsHitPointsAndItsNextLook) {
  GameWorld w;
  w.start();
  Card* card = w.find("HeroCard")->getComponent<Card>();
  struct Row {
    int32_t level;
    std::string gain;
  };
  const int64_t hp = Vantor::hpAt(2) - Vantor::hpAt(1);
  const std::string hpGain = plus(hp, "hp", false);
  const Row rows[] = {{1, plus(hp, "hp, look at 5", false)},
                      {4, plus(hp, "hp, look at 5", false)},
                      {5, plus(hp, "hp, look at 10", false)},
                      {194, plus(hp, "hp, look at 195", false)},
                      {195, hpGain},
                      {999, hpGain},
                      {Card::MAX_LEVEL, ""}};
  for (const Row& r : rows) {
    card->level = r.level;
    EXPECT_EQ(Vantor::hpAt(r.level + 1) - Vantor::hpAt(r.level), hp);
    EXPECT_EQ(CardFace::gainText(*card, CardFace::Kind::Ship), r.gain) << "level " << r.level;
  }
}

TEST(CardFace, EveryCardShowsItsUnitAndNoGainWhenMaxed) {
  GameWorld w;
  w.start();
  w.frames(1);
  const struct {
    const char* object;
    const char* unit;
  } rows[] = {{"HeroCard", "ship level"},
              {"OrbCard", "damage per hit"},
              {"EarningsCard", "coins per minute"}};
  for (const auto& r : rows) {
    platform::GameObject* o = w.find(r.object);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->find("Unit")->getComponent<platform::UIText>()->text, r.unit);
    Card* card = o->getComponent<Card>();
    card->level = Card::MAX_LEVEL;
    EXPECT_EQ(CardFace::gainText(*card, CardFace::Kind::Orb), "") << r.object;
  }
}

// Through the hub: a purchase redraws the gain for the new level, and the price plate turns
// dark with a red price as soon as the balance no longer covers it.
TEST(CardFace, APurchaseRedrawsTheGainAndThePricesLook) {
  GameWorld w;
  w.store.setInt("OrbLevel", 7);
  w.store.save();
  w.start();
  w.waitForInput();
  platform::GameObject* o = w.find("OrbCard");
  Card* card = o->getComponent<Card>();
  auto* face = o->getComponent<CardFace>();
  auto* gain = o->find("Gain")->getComponent<platform::UIText>();
  auto* back = o->find("PriceBox")->find("Back")->getComponent<platform::UIImage>();
  w.frames(1);
  EXPECT_EQ(back->sprite, face->lockedPlate) << "the first balance does not cover it";
  EXPECT_EQ(card->priceField->color, face->lockedPrice);

  Money::I->add(card->price - Data::money, true);
  Card::refreshAll();
  w.frames(1);
  EXPECT_EQ(back->sprite, face->buyablePlate);
  EXPECT_EQ(card->priceField->color, face->buyablePrice);
  const std::string before = gain->text;
  EXPECT_EQ(before, CardFace::gainText(*card, CardFace::Kind::Orb));

  w.tap(*o);
  ASSERT_EQ(card->level, 8);
  w.frames(1);
  EXPECT_EQ(gain->text, CardFace::gainText(*card, CardFace::Kind::Orb));
  EXPECT_NE(gain->text, before) << "level 7 adds a point at once; level 8 waits for a later level";
  EXPECT_EQ(back->sprite, face->lockedPlate) << "nothing is left to pay the next level";
}

}  // namespace
}  // namespace nimbrel
