/*
 * Plays battles through their controls and checks the state, the time scale, the orb and the
 * overlays after boost, pause, loss, win, revive and loss of focus. A test saves a level and
 * starts the game with launchAt, enters the battle with enterBattle, then causes one event and
 * looks at what follows. The controller's state and boost flag are static, so the tests read them
 * without an instance, and several tests check that they end where they began. Timed checks sample
 * just before and just after the one-second wait that separates the end of a battle from its
 * overlay.
 */
#include "flow/game_controller.h"

#include <gtest/gtest.h>

#include <string>

#include "economy/data.h"
#include "flow/gameover_controller.h"
#include "flow/pause_controller.h"
#include "flow/revive_controller.h"
#include "flow/tutorial.h"
#include "flow_world.h"
#include "hero/orb.h"
#include "hero/rotator.h"
#include "platform/render/particle_system.h"
#include "platform/scene/time.h"

namespace nimbrel {
namespace {

using testing::countOf;
using testing::enterBattle;
using testing::GameWorld;
using testing::killLastEnemy;
using testing::launchAt;
using testing::loseHero;
using testing::tapOn;

// True when every particle effect of the orb runs on real time; false when all run on game time.
bool orbParticlesOnRealTime() {
  auto effects = Orb::I->gameObject().child(0)->getComponentsInChildren<platform::ParticleSystem>();
  EXPECT_FALSE(effects.empty());
  int onRealTime = 0;
  // Counts the effects on real time; with three effects only 0 or 3 passes the check below, since
  // 1 or 2 would mean that a switch reached just some of them.
  for (auto* ps : effects) onRealTime += ps->useUnscaledTime ? 1 : 0;
  EXPECT_TRUE(onRealTime == 0 || onRealTime == int(effects.size())) << "effects switch together";
  return onRealTime > 0;
}

// Gives nullptr while no result is shown, so it also serves as the condition to wait on.
GameoverController* gameoverOverlay(GameWorld& w) {
  return w.scene().findObjectOfType<GameoverController>();
}

TEST(GameController, BoostTwiceRestoresTimeScaleAndOrbitSpeedExactly) {
  GameWorld w;
  launchAt(w, 10);
  enterBattle(w);
  platform::GameObject* boost = w.roots.footer[1];
  ASSERT_TRUE(boost->activeInHierarchy()) << "the boost control is shown from level 10";
  // Read before the boost, as the reference for both halves of the test.
  const float speed = w.roots.orbRotator->rotationSpeed;

  w.tap(*boost);
  EXPECT_TRUE(GameController::isGameBoosted);
  EXPECT_EQ(platform::Time::timeScale(), 2.0f);
  // Half the speed under twice the time scale leaves the orbit's pace in real time as it was: 0.5
  // x 2 = 1.
  EXPECT_EQ(w.roots.orbRotator->rotationSpeed, speed * 0.5f);
  EXPECT_TRUE(orbParticlesOnRealTime());
  EXPECT_EQ(w.roots.boostIcon->color, platform::Color::rgba8(149, 255, 129, 255));

  w.tap(*boost);
  EXPECT_FALSE(GameController::isGameBoosted);
  EXPECT_EQ(platform::Time::timeScale(), 1.0f);
  EXPECT_EQ(GameController::gameTimeScale(), 1.0f);
  // An exact comparison is right here: halving and doubling a float of ordinary size loses no
  // digits, so any difference means the speed was not put back.
  EXPECT_EQ(w.roots.orbRotator->rotationSpeed, speed);
  EXPECT_FALSE(orbParticlesOnRealTime());
  EXPECT_EQ(w.roots.boostIcon->color, platform::Color::rgba8(255, 255, 255, 255));
}

// Both ways out of a boosted battle go through the hub routine, which must end the boost.
class LeaveBoostedBattle : public ::testing::TestWithParam<bool> {};

TEST_P(LeaveBoostedBattle, EndsTheBoostInTheHub) {
  const bool throughPause = GetParam();
  GameWorld w;
  launchAt(w, 10);
  enterBattle(w);
  const float speed = w.roots.orbRotator->rotationSpeed;
  w.tap(*w.roots.footer[1]);
  ASSERT_TRUE(GameController::isGameBoosted);
  if (throughPause) {
    w.tap(*w.roots.footer[0]);
    tapOn<PauseController>(w, "Hub");
  } else {
    killLastEnemy();
    // Polls instead of sleeping a fixed time, because the wait is counted in game time and passes
    // twice as fast under the boost; 2 s is the upper limit.
    ASSERT_TRUE(w.until([&] { return gameoverOverlay(w) != nullptr; }, 2.0f));
    tapOn<GameoverController>(w, "Collect");
  }
  // Gives the way back to the hub time to finish before its results are checked.
  w.seconds(1.0f);
  EXPECT_FALSE(GameController::isGameBoosted);
  EXPECT_EQ(platform::Time::timeScale(), 1.0f);
  EXPECT_EQ(GameController::state, GameState::Off);
  EXPECT_EQ(w.roots.orbRotator->rotationSpeed, speed);
  EXPECT_FALSE(orbParticlesOnRealTime());
  EXPECT_TRUE(w.roots.mainCanvas->activeSelf());
  EXPECT_FALSE(Data::isGame);
  EXPECT_EQ(countOf<PauseController>(w), 0);
  EXPECT_EQ(countOf<GameoverController>(w), 0);
}

INSTANTIATE_TEST_SUITE_P(Ways, LeaveBoostedBattle, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Pause" : "Gameover"; });

TEST(GameController, FirstLossOffersReviveSecondLossEndsTheBattle) {
  GameWorld w;
  launchAt(w, 3);
  enterBattle(w);

  loseHero();
  EXPECT_EQ(GameController::state, GameState::Off) << "the 1 s wait runs in Off";
  // 0.9 s and then 0.2 s more bracket the wait: nothing at 0.9 s, the offer at 1.1 s.
  w.seconds(0.9f);
  EXPECT_EQ(countOf<ReviveController>(w), 0) << "the offer waits a second of game time";
  w.seconds(0.2f);
  EXPECT_EQ(countOf<ReviveController>(w), 1);
  EXPECT_EQ(countOf<GameoverController>(w), 0);
  EXPECT_EQ(GameController::state, GameState::Pause);
  EXPECT_EQ(platform::Time::timeScale(), 0.0f);

  tapOn<ReviveController>(w, "Revive");
  EXPECT_EQ(GameController::state, GameState::Running);
  EXPECT_EQ(platform::Time::timeScale(), 1.0f);
  EXPECT_TRUE(w.roots.hero->activeSelf());
  EXPECT_TRUE(w.roots.footer[0]->activeSelf());
  // The battle resumes within the tap, while the overlay's object is looked for a frame later.
  w.frames(1);
  EXPECT_EQ(countOf<ReviveController>(w), 0);

  // The same battle goes on after the revive, so this loss must skip the offer and go straight to
  // the result.
  loseHero();
  w.seconds(1.1f);
  EXPECT_EQ(countOf<ReviveController>(w), 0) << "one revive per battle";
  GameoverController* g = gameoverOverlay(w);
  ASSERT_NE(g, nullptr);
  EXPECT_TRUE(g->loseObject->activeSelf());
  EXPECT_FALSE(g->winObject->activeSelf());
  EXPECT_EQ(GameController::state, GameState::Pause);
  EXPECT_EQ(platform::Time::timeScale(), 0.0f);
}

TEST(GameController, ANewBattleOffersTheReviveAgain) {
  GameWorld w;
  launchAt(w, 3);
  enterBattle(w);
  loseHero();
  w.seconds(1.1f);
  tapOn<ReviveController>(w, "Revive");
  loseHero();
  ASSERT_TRUE(w.until([&] { return gameoverOverlay(w) != nullptr; }, 2.0f));
  tapOn<GameoverController>(w, "Collect");
  w.seconds(1.0f);

  // The second battle starts from the hub without restarting the game, so a used revive carried
  // over from the first battle would show up here.
  App::I->onPlayClick();
  w.seconds(1.2f);
  loseHero();
  w.seconds(1.1f);
  EXPECT_EQ(countOf<ReviveController>(w), 1);
  EXPECT_EQ(countOf<GameoverController>(w), 0);
}

// What happens first and what follows within the 1 s wait after it.
enum class End { Loss, Win, LossThenWin, WinThenLoss };

// The names stand in the order of the enumerators, because the value is the index; a new
// enumerator needs its name in the same place.
std::string endName(End e) {
  const char* names[] = {"Loss", "Win", "LossThenWin", "WinThenLoss"};
  return names[int(e)];
}

// The expected outcome of one order of events. While the offer is expected, `win` is not looked
// at.
struct EndCase {
  End events;
  bool revive;  // the offer appears
  bool win;     // otherwise: the result shown, if any
};

class EndOfBattle : public ::testing::TestWithParam<EndCase> {};

TEST_P(EndOfBattle, AWinDuringTheWaitWinsAndALossAfterAWinChangesNothing) {
  GameWorld w;
  launchAt(w, 3);
  enterBattle(w);
  const End e = GetParam().events;
  if (e == End::Loss || e == End::LossThenWin) loseHero();
  if (e == End::Win || e == End::WinThenLoss) killLastEnemy();
  // The second event falls in the middle of the wait. The checks come 0.5 + 0.6 = 1.1 s after the
  // first event, so a second event that restarted the wait would leave the state at Off and fail.
  w.seconds(0.5f);
  if (e == End::LossThenWin) killLastEnemy();
  if (e == End::WinThenLoss) loseHero();
  w.seconds(0.6f);

  EXPECT_EQ(GameController::state, GameState::Pause);
  EXPECT_EQ(countOf<ReviveController>(w), GetParam().revive ? 1 : 0);
  GameoverController* g = gameoverOverlay(w);
  // With the offer up there must be no result yet, and nothing further to compare.
  if (GetParam().revive) {
    EXPECT_EQ(g, nullptr);
    return;
  }
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->winObject->activeSelf(), GetParam().win);
  EXPECT_EQ(g->loseObject->activeSelf(), !GetParam().win);
  // The clip must be there for a win and absent for a loss, so both directions are checked.
  EXPECT_EQ(testing::sounding(w, "Win"), GetParam().win);
}

INSTANTIATE_TEST_SUITE_P(Orders, EndOfBattle,
                         ::testing::Values(EndCase{End::Loss, true, false},
                                           EndCase{End::Win, false, true},
                                           EndCase{End::LossThenWin, false, true},
                                           EndCase{End::WinThenLoss, false, true}),
                         [](const auto& info) { return endName(info.param.events); });

// One time scale and the real-time window in which the end must follow. A second of game time
// takes 1 / timeScale real seconds: 0.5 s at scale 2, checked between 0.45 and 0.55, and 2 s at
// scale 0.5, checked between 1.9 and 2.1.
struct EndWait {
  float timeScale;
  bool win;
  float notYet;  // real seconds after the end at which nothing has followed yet
  float done;    // real seconds after which the overlay is up; 0: not while time stands still
};

class EndOfBattleWait : public ::testing::TestWithParam<EndWait> {};

TEST_P(EndOfBattleWait, LastsOneSecondOfGameTime) {
  const EndWait& e = GetParam();
  GameWorld w;
  launchAt(w, 10);
  enterBattle(w);
  // Set before the end of the battle, so the whole wait runs at this scale.
  GameController::gameTimeScale(e.timeScale);
  if (e.win)
    killLastEnemy();
  else
    loseHero();
  const auto followed = [&] {
    return gameoverOverlay(w) != nullptr || countOf<ReviveController>(w) > 0;
  };
  w.seconds(e.notYet);
  EXPECT_FALSE(followed()) << "after " << e.notYet << " s";
  EXPECT_EQ(GameController::state, GameState::Off);
  // For scale 0 the 3 s already passed count for nothing. After the return to normal speed the
  // full second is still to run, hence nothing at 0.9 s and the overlay at 1.1 s.
  if (e.done == 0.0f) {
    // Time that stands still holds the end until it moves again.
    GameController::gameTimeScale(GameController::NORMAL_TIMESCALE);
    w.seconds(0.9f);
    EXPECT_FALSE(followed());
    w.seconds(0.2f);
  } else {
    // Only the rest of the window, as notYet has passed already: 0.55 - 0.45 = 0.1 s at scale 2.
    w.seconds(e.done - e.notYet);
  }
  EXPECT_TRUE(followed());
  EXPECT_EQ(GameController::state, GameState::Pause);
  EXPECT_EQ(countOf<ReviveController>(w), e.win ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(TimeScales, EndOfBattleWait,
                         ::testing::Values(EndWait{2.0f, true, 0.45f, 0.55f},
                                           EndWait{2.0f, false, 0.45f, 0.55f},
                                           EndWait{1.0f, true, 0.95f, 1.05f},
                                           EndWait{0.5f, true, 1.9f, 2.1f},
                                           EndWait{0.0f, true, 3.0f, 0.0f}),
                         [](const auto& info) {
                           // A test name may not hold a decimal point, so the scale is written in
                           // tenths: 0.5 gives "Scale5" and 2.0 gives "Scale20". The ending keeps
                           // the two cases at scale 2 apart.
                           return "Scale" + std::to_string(int(info.param.timeScale * 10)) +
                                  (info.param.win ? "Win" : "Loss");
                         });

class PauseAndResume : public ::testing::TestWithParam<bool> {};

TEST_P(PauseAndResume, RestoresTheBoostState) {
  const bool boosted = GetParam();
  GameWorld w;
  launchAt(w, 10);
  enterBattle(w);
  if (boosted) w.tap(*w.roots.footer[1]);

  w.tap(*w.roots.footer[0]);
  EXPECT_EQ(countOf<PauseController>(w), 1);
  EXPECT_EQ(GameController::state, GameState::Pause);
  EXPECT_EQ(platform::Time::timeScale(), 0.0f);
  EXPECT_FALSE(orbParticlesOnRealTime()) << "the orb's particles stand still under the pause";
  // Game time is compared exactly after a real second, so even one frame that advanced it would
  // fail.
  const double gameTime = w.scene().time().time;
  w.seconds(1.0f);
  EXPECT_EQ(w.scene().time().time, gameTime);

  tapOn<PauseController>(w, "Resume");
  w.frames(1);
  EXPECT_EQ(countOf<PauseController>(w), 0);
  EXPECT_EQ(GameController::state, GameState::Running);
  // Resuming must bring back the scale the battle had, 2 when boosted, and not simply the normal
  // one.
  EXPECT_EQ(platform::Time::timeScale(), boosted ? 2.0f : 1.0f);
  EXPECT_EQ(orbParticlesOnRealTime(), boosted);
  EXPECT_EQ(GameController::isGameBoosted, boosted);
}

INSTANTIATE_TEST_SUITE_P(Boost, PauseAndResume, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Boosted" : "Normal"; });

// Where the focus is lost, and how many pause overlays exist afterwards.
enum class Where { Running, Tutorial, Pause, EndWait, Hub };

std::string whereName(Where w) {
  const char* names[] = {"Running", "Tutorial", "Pause", "EndWait", "Hub"};
  return names[int(w)];
}

// The count includes an overlay that was open before the focus went: for Pause, 1 means that no
// second one was put on top.
struct FocusCase {
  Where where;
  int pauseOverlays;
};

class FocusLoss : public ::testing::TestWithParam<FocusCase> {};

TEST_P(FocusLoss, OpensThePauseOverlayOnlyInARunningBattle) {
  GameWorld w;
  const Where where = GetParam().where;
  // Level 1 is the one that brings the tutorial; the assertion below makes sure the case stands
  // where it claims to.
  launchAt(w, where == Where::Tutorial ? 1 : 3);
  if (where != Where::Hub) enterBattle(w);
  if (where == Where::Hub) w.waitForInput();
  ASSERT_EQ(Tutorial::isTutorial, where == Where::Tutorial);
  if (where == Where::Pause) w.tap(*w.roots.footer[0]);
  // Leaves the battle inside its one-second wait; the few frames that follow are too short to end
  // it.
  if (where == Where::EndWait) loseHero();

  // The focus goes and comes back, with a frame for each, so the count shows what remains once the
  // player has returned.
  w.focus(false);
  w.frames(1);
  w.focus(true);
  w.frames(1);
  EXPECT_EQ(countOf<PauseController>(w), GetParam().pauseOverlays);
  if (GetParam().pauseOverlays == 1) {
    EXPECT_EQ(GameController::state, GameState::Pause);
  }
}

INSTANTIATE_TEST_SUITE_P(Places, FocusLoss,
                         ::testing::Values(FocusCase{Where::Running, 1},
                                           FocusCase{Where::Tutorial, 0},
                                           FocusCase{Where::Pause, 1}, FocusCase{Where::EndWait, 0},
                                           FocusCase{Where::Hub, 0}),
                         [](const auto& info) { return whereName(info.param.where); });

// What the second footer control shows before, during and after the fight. Below level 10 it keeps
// whatever the layout gave it, so a shown control stays shown even when the battle stops; from
// level 10 it appears and goes with the first.
struct FooterCase {
  int level;
  bool secondBefore;  // how the layout left element 1
  bool secondInBattle;
  bool secondStopped;
};

class Footer : public ::testing::TestWithParam<FooterCase> {};

TEST_P(Footer, TheSecondControlFollowsTheFirstFromLevelTen) {
  GameWorld w;
  launchAt(w, GetParam().level);
  // Set after the launch, which restarts the game, and before the battle, which is what may change
  // it.
  w.roots.footer[1]->setActive(GetParam().secondBefore);
  enterBattle(w);
  EXPECT_TRUE(w.roots.footer[0]->activeSelf());
  EXPECT_EQ(w.roots.footer[1]->activeSelf(), GetParam().secondInBattle);

  loseHero();
  w.frames(1);
  EXPECT_FALSE(w.roots.footer[0]->activeSelf());
  EXPECT_EQ(w.roots.footer[1]->activeSelf(), GetParam().secondStopped);

  // Waits out the second before the offer, then revives to see that the footer returns as it was
  // in the battle.
  w.seconds(1.1f);
  tapOn<ReviveController>(w, "Revive");
  EXPECT_TRUE(w.roots.footer[0]->activeSelf());
  EXPECT_EQ(w.roots.footer[1]->activeSelf(), GetParam().secondInBattle);
}

INSTANTIATE_TEST_SUITE_P(Levels, Footer,
                         ::testing::Values(FooterCase{9, false, false, false},
                                           FooterCase{9, true, true, true},
                                           FooterCase{10, false, true, false},
                                           FooterCase{11, true, true, false}),
                         [](const auto& info) {
                           return "Level" + std::to_string(info.param.level) +
                                  (info.param.secondBefore ? "SecondShown" : "SecondHidden");
                         });

}  // namespace
}  // namespace nimbrel
