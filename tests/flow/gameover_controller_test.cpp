/*
 * Wins a battle with a known sum, leaves its result through one of the collect controls and checks
 * the balance, the saved money, the coins and the way back to the hub. The sum is already in the
 * balance when the result appears, so collecting adds just the part that a multiplier brings on
 * top. A further test checks that the reminder question waits until the player leaves the result.
 */
#include "flow/gameover_controller.h"

#include <gtest/gtest.h>

#include <string>

#include "economy/data.h"
#include "flow/game_controller.h"
#include "flow_world.h"
#include "hero/collection_effect.h"
#include "hero/progress_bar.h"
#include "platform/scene/time.h"

namespace nimbrel {
namespace {

using testing::countOf;
using testing::enterBattle;
using testing::GameWorld;
using testing::killLastEnemy;
using testing::launchAt;

// A battle won with exactly `earned` of money, left at its result.
GameoverController* winWith(GameWorld& w, int64_t earned) {
  // The money goes in before the last kill, because that kill leads to the result. Returns nullptr
  // if no result comes within 2 s, so callers assert on it.
  launchAt(w, 3);
  enterBattle(w);
  if (earned > 0) ProgressBar::I->addMoney(earned);
  EXPECT_EQ(ProgressBar::levelMoney, earned) << "no kill paid before the result";
  killLastEnemy();
  w.until([&] { return countOf<GameoverController>(w) > 0; }, 2.0f);
  return w.scene().findObjectOfType<GameoverController>();
}

// One way of collecting and what it must bring. `added` is earned x (times - 1), as the first
// share is paid already: 1000 at times 3 adds 2000. A plain collect and times 1 add 0, yet the
// plain one still flies coins, even for 0 earned.
struct CollectCase {
  int64_t earned;
  int32_t times;  // 0: the plain collect control
  const char* shown;
  int64_t added;
  int minCoins;
  int maxCoins;
};

class Collect : public ::testing::TestWithParam<CollectCase> {};

TEST_P(Collect, AddsTheMultipliedRestAndFliesCoins) {
  const CollectCase& c = GetParam();
  GameWorld w;
  GameoverController* g = winWith(w, c.earned);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->rewardField->text, c.shown);
  // Taken at the result, so it holds the earned sum and the checks see the extra alone.
  const int64_t before = Data::money;
  const int coinsBefore = countOf<CollectionEffect>(w);

  if (c.times == 0)
    g->onCollect();
  else
    g->onCollectX(c.times);
  // The difference counts just the coins this collect created.
  const int coins = countOf<CollectionEffect>(w) - coinsBefore;
  EXPECT_GE(coins, c.minCoins);
  EXPECT_LE(coins, c.maxCoins);
  EXPECT_EQ(Data::money, before + c.added);
  EXPECT_EQ(w.store.getLong("Money"), before + c.added) << "the balance is saved at once";
  EXPECT_EQ(GameController::state, GameState::Off);
  EXPECT_EQ(platform::Time::timeScale(), 1.0f);

  w.seconds(1.0f);
  EXPECT_EQ(countOf<GameoverController>(w), 0);
  EXPECT_TRUE(w.roots.mainCanvas->activeSelf());
  EXPECT_EQ(Data::money, before + c.added) << "the hub adds nothing more";
}

// A browser asks the player about reminders only after a press; the game asks after a battle,
// when the player leaves its result, and never at the start.
TEST(GameoverController, ThePlayerIsAskedAboutRemindersOnlyOnLeavingABattlesResult) {
  // Both ways out are tried, 0 standing for the plain control, each in a fresh world with its own
  // count of questions.
  for (const int32_t times : {0, 3}) {
    GameWorld w;
    w.frames(5);
    GameoverController* g = winWith(w, 1000);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(w.notifications.permissionAsks, 0) << "not at the start, nor at the result";
    if (times == 0)
      g->onCollect();
    else
      g->onCollectX(times);
    EXPECT_EQ(w.notifications.permissionAsks, 1) << times;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Amounts, Collect,
    ::testing::Values(CollectCase{0, 0, "0", 0, 15, 19}, CollectCase{1000, 0, "1k", 0, 15, 19},
                      CollectCase{1000, 3, "1k", 2000, 30, 39}, CollectCase{1000, 1, "1k", 0, 0, 0},
                      CollectCase{1000, 5, "1k", 4000, 60, 79}, CollectCase{0, 3, "0", 0, 30, 39}),
    [](const auto& info) {
      // The amounts alone repeat, so the way of collecting is added: "Earned1000Times3".
      return "Earned" + std::to_string(info.param.earned) +
             (info.param.times == 0 ? std::string("Plain")
                                    : "Times" + std::to_string(info.param.times));
    });

TEST(GameoverController, TheTimesThreeControlCollectsThreeTimesInAll) {
  GameWorld w;
  const int64_t start = Data::money;
  ASSERT_NE(winWith(w, 1000), nullptr);
  EXPECT_EQ(Data::money, start + 1000) << "each kill's money is in the balance already";
  testing::tapOn<GameoverController>(w, "CollectX3");
  w.seconds(1.0f);
  // 1000 paid by the kills plus 2000 from the control.
  EXPECT_EQ(Data::money, start + 3000);
}

}  // namespace
}  // namespace nimbrel
