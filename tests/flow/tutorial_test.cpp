/*
 * Walks through the first level's tutorial and checks that the battle stands still beneath it. The
 * tutorial opens once play is clicked on level 1, and each of its three parts must hide its button
 * for three real seconds before a press moves on. Game time is compared before and after, then
 * seen to run again; a second test makes sure that level 2 starts without any of this.
 */
#include "flow/tutorial.h"

#include <gtest/gtest.h>

#include "flow/app.h"
#include "flow/game_controller.h"
#include "flow/tutorial_clip.h"
#include "flow_world.h"
#include "platform/scene/time.h"

namespace nimbrel {
namespace {

using testing::countOf;
using testing::GameWorld;
using testing::launchAt;

// Opens the tutorial of the first level; returns it and the real time it opened at.
Tutorial* openTutorial(GameWorld& w, double& openedAt) {
  launchAt(w, 1);
  w.waitForInput();
  App::I->onPlayClick();
  // Gives null when no tutorial appears in time, and openedAt then keeps the caller's value.
  if (!w.until([&] { return countOf<Tutorial>(w) > 0; }, 2.0f)) return nullptr;
  openedAt = w.scene().time().realtime;
  return w.scene().findObjectOfType<Tutorial>();
}

TEST(Tutorial, ThreePartsNeedThreePressesEachAfterThreeRealSeconds) {
  GameWorld w;
  double openedAt = 0.0;
  Tutorial* t = openTutorial(w, openedAt);
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->texts.size(), 3u);
  platform::GameObject* action = t->action.get();
  w.frames(1);
  EXPECT_TRUE(Tutorial::isTutorial);
  EXPECT_EQ(platform::Time::timeScale(), 0.0f);
  EXPECT_EQ(GameController::state, GameState::Running) << "the battle is on, standing still";
  const double gameTime = w.scene().time().time;

  for (int part = 0; part < 3; ++part) {
    EXPECT_EQ(t->currentIndex, part);
    EXPECT_TRUE(t->texts[size_t(part)]->activeSelf());
    EXPECT_EQ(t->player->clip(), part);
    // Waits on the realtime clock, because game time is frozen and would never get there.
    w.until([&] { return w.scene().time().realtime - openedAt >= 2.8; });
    EXPECT_FALSE(action->activeSelf()) << "part " << part;
    w.tap(*action);  // too early: nothing to press yet
    EXPECT_EQ(t->currentIndex, part);
    ASSERT_TRUE(w.until([&] { return action->activeSelf(); }, 1.0f));
    EXPECT_NEAR(w.scene().time().realtime - openedAt, 3.0, 0.05);
    w.seconds(0.4f);  // the control fades in before a player can press it
    w.tap(*action);
    // Each part's three seconds count from the press that opened it, so the reference moves along
    // with every press.
    openedAt = w.scene().time().realtime;  // the press lands on the tap's last frame
    // The last press ends the tutorial instead of opening another part, so the hidden button is
    // checked only after the first two.
    if (part < 2) {
      EXPECT_FALSE(action->activeSelf());
    }
  }
  EXPECT_EQ(w.scene().time().time, gameTime) << "no game time passed under the tutorial";
  w.frames(1);
  EXPECT_EQ(countOf<Tutorial>(w), 0);
  EXPECT_FALSE(Tutorial::isTutorial);
  EXPECT_EQ(platform::Time::timeScale(), 1.0f);
  w.seconds(0.5f);
  // Half a second is waited but only 0.4 required, which leaves room for the frames around the
  // restart of time.
  EXPECT_GT(w.scene().time().time, gameTime + 0.4);
}

TEST(Tutorial, AfterTheFirstLevelNoTutorialStopsTheBattle) {
  GameWorld w;
  launchAt(w, 2);
  w.waitForInput();
  App::I->onPlayClick();
  w.seconds(1.5f);
  EXPECT_EQ(countOf<Tutorial>(w), 0);
  EXPECT_EQ(platform::Time::timeScale(), 1.0f);
}

}  // namespace
}  // namespace nimbrel
