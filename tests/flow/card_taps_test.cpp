// Taps on the hub's upgrade cards, through the real dispatcher, as a player makes them.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "economy/card.h"
#include "economy/data.h"
#include "platform/scene/ui.h"
#include "support/game_world.h"

namespace nimbrel {
namespace {

using testing::GameWorld;

Card* cardNamed(GameWorld& w, const std::string& name) {
  platform::GameObject* o = w.find(name);
  return o ? o->getComponent<Card>() : nullptr;
}

struct Tap {
  const char* card;  // the card's object in the hub
  const char* type;  // its keys
  int64_t money;     // the balance when it is tapped; -1: exactly its price
  int32_t level;
  bool buys;
};

std::string tapName(const ::testing::TestParamInfo<Tap>& info) {
  const Tap& t = info.param;
  return std::string(t.card) + (t.buys ? "Buys" : "Refuses") + "AtLevel" + std::to_string(t.level);
}

class CardTap : public ::testing::TestWithParam<Tap> {};

TEST_P(CardTap, BuysOnlyWhileTheBlockerIsHidden) {
  const Tap& t = GetParam();
  GameWorld w;
  w.store.setInt(std::string(t.type) + "Level", t.level);
  w.store.setLong("Money", t.money < 0 ? 0 : t.money);
  w.store.save();
  w.start();
  w.waitForInput();
  Card* card = cardNamed(w, t.card);
  ASSERT_NE(card, nullptr);
  const int64_t price = card->price;
  if (t.money < 0) {
    Data::money = price;
    Card::refreshAll();
  }
  const int64_t before = Data::money;
  ASSERT_EQ(card->blocker->activeSelf(), !t.buys) << "the card shows whether it can be bought";
  auto* buy = card->getComponent<platform::Button>();
  ASSERT_NE(buy, nullptr);
  int clicks = 0;
  buy->onClick = [&clicks, purchase = buy->onClick] {
    ++clicks;
    purchase();
  };

  // Twice: a refused tap must not turn into a debt the next tap adds to.
  for (int tap = 0; tap < 2; ++tap) w.tap(card->gameObject());

  EXPECT_EQ(clicks, t.buys ? 1 : 0) << "the blocker takes the touch";
  const int64_t paid = t.buys ? price : 0;
  EXPECT_EQ(Data::money, before - paid);
  EXPECT_EQ(w.store.getLong("Money"), before - paid);
  EXPECT_EQ(card->level, t.level + (t.buys ? 1 : 0));
  EXPECT_EQ(w.store.getInt(std::string(t.type) + "Level"), t.level + (t.buys ? 1 : 0));
  EXPECT_TRUE(card->blocker->activeSelf()) << "what is left buys no more";
}

constexpr int64_t kRich = std::numeric_limits<int64_t>::max();

INSTANTIATE_TEST_SUITE_P(
    Hub, CardTap,
    ::testing::Values(Tap{"HeroCard", "Vantor", 10, 1, false}, Tap{"OrbCard", "Orb", 10, 1, false},
                      Tap{"EarningsCard", "Earnings", 10, 1, false},
                      Tap{"HeroCard", "Vantor", 0, 40, false},
                      Tap{"OrbCard", "Orb", kRich, 1000, false},
                      Tap{"EarningsCard", "Earnings", kRich, 1000, false},
                      // The same taps reach a card that can be bought, and buy it once.
                      Tap{"HeroCard", "Vantor", -1, 1, true}, Tap{"OrbCard", "Orb", -1, 1, true},
                      Tap{"EarningsCard", "Earnings", -1, 7, true}),
    tapName);

}  // namespace
}  // namespace nimbrel
