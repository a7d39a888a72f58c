/*
 * Checks how money is shown in the overlays and what taking an offered sum does to the shop cards.
 * One table of amounts and texts drives both display tests: the battle label and game-over reward
 * in a battle world, then the earnings offer opened through the app. The parameterized test starts
 * from an empty balance, opens an offer sized to land just below or on the ship card's price,
 * collects it, and compares each card's blocker and hint with the new balance.
 */
#include <gtest/gtest.h>

#include <string>

#include "economy/card.h"
#include "economy/data.h"
#include "flow/app.h"
#include "flow/earnings_controller.h"
#include "flow/gameover_controller.h"
#include "flow_world.h"
#include "hero/progress_bar.h"
#include "platform/scene/ui.h"
#include "support/battle_world.h"

namespace nimbrel {
namespace {

using testing::BattleWorld;
using testing::GameWorld;

// Amounts as the overlays show them: three decimals at most, trailing zeros dropped.
struct Shown {
  int64_t amount;
  const char* text;
};

// The rows cover both sides of the first suffix and the rounding of long amounts: 999 stays plain,
// 12345678 rounds up to 12.346m, and 999999 fits three decimals exactly, so it must not turn into
// 1m.
const Shown kAmounts[] = {{999, "999"},         {1234, "1.234k"},      {1500, "1.5k"},
                          {999999, "999.999k"}, {12345678, "12.346m"}, {9876543210, "9.877b"}};

TEST(GameoverAmount, TheRewardAndTheBattleLabelShowThreeDecimals) {
  for (const Shown& row : kAmounts) {
    SCOPED_TRACE(row.text);
    // A new battle for each row keeps the sums apart, so the label and the reward hold this row's
    // amount alone.
    BattleWorld w({.level = 5});
    ASSERT_TRUE(w.startBattle());
    ProgressBar::I->addMoney(row.amount);
    EXPECT_EQ(ProgressBar::I->moneyField->text, row.text);
    testing::killLastEnemy();
    ASSERT_TRUE(w.until([&] { return w.scene().findObjectOfType<GameoverController>(); }, 2.0f));
    GameoverController* g = w.scene().findObjectOfType<GameoverController>();
    EXPECT_EQ(g->rewardField->text, row.text);
  }
}

TEST(EarningsAmount, TheOfferShowsThreeDecimals) {
  GameWorld w;
  w.waitForInput();
  for (const Shown& row : kAmounts) {
    App::I->callEarnings(row.amount);
    w.frames(1);
    ASSERT_TRUE(EarningsController::I);
    EXPECT_EQ(EarningsController::I->earningsField->text, row.text);
  }
}

Card* heroCard() {
  for (auto& c : Card::cards)
    if (c && c->cardType == "Vantor") return c.get();
  return nullptr;
}

// Closing the offer tells every card at once whether the new balance affords it.
struct Collect {
  const char* control;
  int multiplier;
  bool reachesPrice;  // of the ship card
};

void PrintTo(const Collect& r, std::ostream* os) {
  *os << r.control << (r.reachesPrice ? " reaching" : " short of") << " the price";
}

class EarningsCollect : public ::testing::TestWithParam<Collect> {};

TEST_P(EarningsCollect, ReChecksTheCardsAsItCloses) {
  const Collect& row = GetParam();
  GameWorld w;
  // The zero balance has to be in the store before the start, so that the cards come up blocked;
  // the loop below verifies that.
  w.store.setLong("Money", 0);
  w.store.save();
  w.start();
  w.waitForInput();
  Card* card = heroCard();
  ASSERT_NE(card, nullptr);
  // A price above 2 keeps the short amount positive even when doubled: price 3 gives (3 - 1) / 2 =
  // 1.
  ASSERT_GT(card->price, 2);
  for (auto& c : Card::cards) ASSERT_TRUE(c->blocker->activeSelf()) << c->cardType;
  const int64_t m = row.multiplier;
  // Reaching rounds the division up, falling short rounds it down from one below the price. With
  // price 101 and multiplier 2 the offers are 51 and 50, which pay 102 and 100.
  const int64_t amount = row.reachesPrice ? (card->price + m - 1) / m : (card->price - 1) / m;

  App::I->callEarnings(amount);
  w.seconds(0.6f);  // the offer's controls wait a moment before they take a tap
  testing::tapOn<EarningsController>(w, row.control);
  ASSERT_EQ(Data::money, amount * m);
  for (auto& c : Card::cards) {
    // Each card is judged by its own price, so a cheaper one may rightly open while the ship card
    // stays blocked.
    const bool affordable = Data::money >= c->price;
    EXPECT_EQ(c->blocker->activeSelf(), !affordable) << c->cardType;
    EXPECT_EQ(c->hint->activeSelf(), affordable) << c->cardType;
  }
  EXPECT_EQ(card->hint->activeSelf(), row.reachesPrice);
}

INSTANTIATE_TEST_SUITE_P(
    Controls, EarningsCollect,
    ::testing::Values(Collect{"Collect", 1, false}, Collect{"Collect", 1, true},
                      Collect{"CollectX2", 2, false}, Collect{"CollectX2", 2, true}),
    [](const auto& info) {
      return std::string(info.param.control) +
             (info.param.reachesPrice ? "ReachingThePrice" : "ShortOfThePrice");
    });

}  // namespace
}  // namespace nimbrel
