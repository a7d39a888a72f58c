/*
 * Follows the revive offer to both of its ends, each at normal and at boosted speed. A shared
 * helper loses the hero in a battle and waits for the offer; one test then lets the countdown run
 * out into a loss, the other accepts just before the end and expects the battle to resume. Time is
 * measured on the realtime clock, since the countdown must last equally long whatever the battle's
 * speed was.
 */
#include "flow/revive_controller.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "flow/game_controller.h"
#include "flow/gameover_controller.h"
#include "flow_world.h"
#include "platform/scene/time.h"

namespace nimbrel {
namespace {

using testing::controlOf;
using testing::countOf;
using testing::enterBattle;
using testing::GameWorld;
using testing::launchAt;
using testing::loseHero;

// Loses the first time in a battle, boosted or not, and waits for the offer.
void openRevive(GameWorld& w, bool boosted) {
  launchAt(w, 10);
  enterBattle(w);
  // The boost must be on before the hero is lost, so that the offer opens over a battle at double
  // speed.
  if (boosted) w.tap(*w.roots.footer[1]);
  loseHero();
  ASSERT_TRUE(w.until([&] { return countOf<ReviveController>(w) == 1; }, 2.0f));
}

class ReviveCountdown : public ::testing::TestWithParam<bool> {};

TEST_P(ReviveCountdown, LeftAloneEndsAsALossAboutThreeRealSecondsLater) {
  GameWorld w;
  openRevive(w, GetParam());
  const double opened = w.scene().time().realtime;
  auto* seconds = controlOf<ReviveController>(w, "Seconds")->getComponent<platform::UIText>();
  std::set<std::string> shown;
  bool ended = w.until(
      [&] {
        // The result is looked for before the text is read, so the label is no longer used once
        // the game-over panel exists.
        if (countOf<GameoverController>(w) > 0) return true;
        shown.insert(seconds->text);
        return false;
      },
      5.0f);
  ASSERT_TRUE(ended);
  const double took = w.scene().time().realtime - opened;
  EXPECT_NEAR(took, 3.0, 0.1);
  // A set ignores how often a text was seen; it proves that these four texts appeared and no
  // others.
  EXPECT_EQ(shown, (std::set<std::string>{"0", "1", "2", "3"}));
  GameoverController* g = w.scene().findObjectOfType<GameoverController>();
  EXPECT_TRUE(g->loseObject->activeSelf());
  w.frames(1);
  EXPECT_EQ(countOf<ReviveController>(w), 0);
  EXPECT_EQ(countOf<GameoverController>(w), 1) << "exactly one result";
}

TEST_P(ReviveCountdown, TakenAtTheLastSecondTheBattleGoesOn) {
  GameWorld w;
  openRevive(w, GetParam());
  const double opened = w.scene().time().realtime;
  auto* seconds = controlOf<ReviveController>(w, "Seconds")->getComponent<platform::UIText>();
  auto* bar = controlOf<ReviveController>(w, "Countdown")->getComponent<platform::UIImage>();
  // About 0.1 of 3 seconds is left here: the bar should be near 0.033, while the label, rounding
  // up, still reads 1.
  w.until([&] { return w.scene().time().realtime - opened >= 2.9; });
  EXPECT_EQ(seconds->text, "1");
  EXPECT_LT(bar->fillAmount(), 0.05f);
  EXPECT_GT(bar->fillAmount(), 0.0f);

  testing::tapOn<ReviveController>(w, "Revive");
  w.seconds(1.0f);
  EXPECT_EQ(countOf<GameoverController>(w), 0);
  EXPECT_EQ(countOf<ReviveController>(w), 0);
  EXPECT_EQ(GameController::state, GameState::Running);
  // The speed chosen before the loss has to come back, not simply the normal one.
  EXPECT_EQ(platform::Time::timeScale(), GetParam() ? 2.0f : 1.0f);
  EXPECT_TRUE(w.roots.hero->activeSelf());
}

INSTANTIATE_TEST_SUITE_P(Boost, ReviveCountdown, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Boosted" : "Normal"; });

}  // namespace
}  // namespace nimbrel
