// A panel that comes up where another panel's control just was ignores taps until the player
// can have seen it: a tap meant for the old control must not choose on the new panel.

#include <gtest/gtest.h>

#include "economy/data.h"
#include "flow/gameover_controller.h"
#include "flow/rate_us_controller.h"
#include "flow/revive_controller.h"
#include "flow/settings_controller.h"
#include "flow_world.h"
#include "hero/progress_bar.h"

namespace nimbrel {
namespace {

using testing::countOf;
using testing::enterBattle;
using testing::GameWorld;
using testing::launchAt;
using testing::loseHero;
using testing::tapOn;

// Loses, lets the revive offer run out, and stops on the frame the game-over panel appears.
void reviveRunsOut(GameWorld& w) {
  launchAt(w, 3);
  enterBattle(w);
  ProgressBar::I->addMoney(500);
  loseHero();
  ASSERT_TRUE(w.until([&] { return countOf<ReviveController>(w) == 1; }, 2.0f));
  ASSERT_TRUE(w.until([&] { return countOf<GameoverController>(w) == 1; }, 4.0f));
}

TEST(ReplacedPanel, CollectAfterTheReviveOfferIgnoresATapAtOnceAndTakesOneLater) {
  GameWorld w;
  reviveRunsOut(w);
  const int64_t money = Data::money;
  // A late tap on REVIVE lands on COLLECT or COLLECT x3.
  tapOn<GameoverController>(w, "Collect");
  tapOn<GameoverController>(w, "CollectX3");
  w.frames(1);
  EXPECT_EQ(countOf<GameoverController>(w), 1) << "the panel is still there";
  EXPECT_EQ(Data::money, money) << "nothing collected";
  EXPECT_TRUE(Data::isGame);

  w.seconds(ReviveController::REPLACED_HOLD_SECONDS + 0.1f);
  tapOn<GameoverController>(w, "Collect");
  w.frames(1);
  EXPECT_EQ(countOf<GameoverController>(w), 0) << "seen, it collects";
}

// A victory replaces no panel: its COLLECT takes the first tap.
TEST(ReplacedPanel, AVictoryCollectsAtOnce) {
  GameWorld w;
  launchAt(w, 3);
  enterBattle(w);
  testing::killLastEnemy();
  ASSERT_TRUE(w.until([&] { return countOf<GameoverController>(w) == 1; }, 3.0f));
  tapOn<GameoverController>(w, "Collect");
  w.frames(1);
  EXPECT_EQ(countOf<GameoverController>(w), 0);
}

// The rate-us panel opens over the settings' RATE US (and as the hub comes back from the
// game-over panel): its LATER lies where those controls were.
TEST(ReplacedPanel, RateUsIgnoresATapAtOnceAndTakesOneLater) {
  GameWorld w;
  w.start();
  w.waitForInput();
  w.tap(*w.find("Settings"));
  w.seconds(0.5f);
  tapOn<SettingsController>(w, "RateUs");
  ASSERT_EQ(countOf<RateUsController>(w), 1);
  tapOn<RateUsController>(w, "Later");
  w.frames(1);
  EXPECT_EQ(countOf<RateUsController>(w), 1) << "a second tap on RATE US declines nothing";
  w.seconds(0.6f);
  tapOn<RateUsController>(w, "Later");
  w.frames(1);
  EXPECT_EQ(countOf<RateUsController>(w), 0);
}

}  // namespace
}  // namespace nimbrel
