/*
 * Plays the game through a simulated world and checks how it moves between hub and battle. A test
 * launches the game, waits until input is accepted, then taps a control or calls App directly, and
 * lets frames pass before it looks at the result. Results are read in several places that must
 * agree: the static Data values, the store, the active canvases, the controllers, the music
 * object, and the recorded haptics and notifications. Time matters throughout, since the same
 * check can hold at one moment of a transition and fail at the next.
 */
#include "flow/app.h"

#include <gtest/gtest.h>

#include <string>

#include "economy/data.h"
#include "economy/earnings.h"
#include "flow/earnings_controller.h"
#include "flow/game_controller.h"
#include "flow/main_controller.h"
#include "flow/tutorial.h"
#include "flow_world.h"
#include "platform/audio/audio_source.h"
#include "platform/base/log.h"

namespace nimbrel {
namespace {

using testing::countOf;
using testing::enterBattle;
using testing::GameWorld;
using testing::launchAt;
using testing::sounding;

// Looks only at the root objects of the scene, so something named "Energy" deeper in a canvas is
// not taken for the effect.
bool energyEffectShown(GameWorld& w) {
  for (platform::GameObject* r : w.scene().roots())
    if (r->name() == "Energy") return true;
  return false;
}

TEST(App, FirstLaunchWritesTheDefaultsAndShowsTheHub) {
  GameWorld w;
  w.frames(2);
  EXPECT_EQ(w.store.getInt("FirstLaunch"), 1);
  EXPECT_EQ(w.store.getInt("GameLevel"), 1);
  EXPECT_EQ(w.store.getLong("Money"), 300);
  EXPECT_EQ(w.store.getInt("Energy"), 100);
  // The fallback is the opposite of the expected value, so a key that was not written fails the
  // check.
  EXPECT_TRUE(w.store.getBool("MusicState", false));
  EXPECT_TRUE(w.store.getBool("SoundState", false));
  EXPECT_TRUE(w.store.getBool("VibrationState", false));
  EXPECT_EQ(Data::money, 300);
  EXPECT_EQ(Data::energy, 100);
  EXPECT_EQ(Data::gameLevel, 1);
  EXPECT_TRUE(w.haptics.enabled());
  EXPECT_EQ(w.analytics.initializations, 1);
  EXPECT_TRUE(w.roots.mainCanvas->activeSelf());
  EXPECT_TRUE(w.roots.cardCanvas->activeSelf());
  // The hub shows two canvases at once; the battle and blocker canvases have to be off, or they
  // would lie over it.
  EXPECT_FALSE(w.roots.gameCanvas->activeSelf());
  EXPECT_FALSE(w.roots.blockerCanvas->activeSelf());
  EXPECT_EQ(GameController::state, GameState::Off);
  ASSERT_NE(App::bgMusic(), nullptr);
  EXPECT_EQ(App::bgMusic()->name(), "Audio: Hub");
}

TEST(App, LaterLaunchesKeepEveryStoredValue) {
  GameWorld w;
  w.frames(2);
  w.store.setLong("Money", 1234);
  w.store.setInt("GameLevel", 7);
  w.store.setInt("Energy", 40);
  w.store.setInt("VantorLevel", 12);
  w.store.setBool("VibrationState", false);
  w.store.setBool("MusicState", false);
  w.store.save();
  // The second launch shows whether the first one wrote something back that changes what is loaded
  // after it.
  for (int launch = 0; launch < 2; ++launch) {
    w.stop();
    w.start();
    w.frames(2);
    EXPECT_EQ(w.store.getLong("Money"), 1234);
    EXPECT_EQ(w.store.getInt("GameLevel"), 7);
    EXPECT_EQ(w.store.getInt("VantorLevel"), 12);
    // The fallback is true here, so a lost key would show as a wrong answer.
    EXPECT_FALSE(w.store.getBool("VibrationState", true));
    EXPECT_FALSE(w.store.getBool("MusicState", true));
    EXPECT_EQ(Data::money, 1234);
    EXPECT_EQ(Data::gameLevel, 7);
    EXPECT_EQ(Data::energy, 40);
    EXPECT_FALSE(w.haptics.enabled());
  }
}

TEST(App, InputWaitsHalfASecondAfterStart) {
  GameWorld w;
  w.frames(1);
  // The button is already there after one frame, so the tap has a target and it is the input that
  // is not yet enabled. The same tap opens the panel after the wait.
  w.tap(*w.find("Settings"));
  EXPECT_EQ(w.find("Panel"), nullptr) << "no control reacts before the input is enabled";
  w.waitForInput();
  w.tap(*w.find("Settings"));
  EXPECT_NE(w.find("Panel"), nullptr);
}

struct EnergyCase {
  int energy;
  bool starts;
};

class PlayWithEnergy : public ::testing::TestWithParam<EnergyCase> {};

// Runs on both sides of the price: with 0 or 1 energy the tap is refused and nothing changes, with
// 2 the battle starts and leaves 0.
TEST_P(PlayWithEnergy, ABattleCostsTwoEnergy) {
  const EnergyCase& c = GetParam();
  GameWorld w;
  launchAt(w, 3);
  w.waitForInput();
  // Set after the launch and in the live value, which is the one the play button goes by.
  Data::energy = c.energy;
  platform::Log::Capture log;
  platform::GameObject* music = App::bgMusic();
  // Music and haptics are noted before the tap, so the checks below see only what the tap changed.
  const size_t felt = w.haptics.felt.size();
  w.tap(*w.find("Play"));
  EXPECT_EQ(sounding(w, "EnergyLuck"), !c.starts);
  EXPECT_EQ(log.contains("Not enough enegry!"), !c.starts);
  // Long enough for the whole change to the battle, so a refused tap is also checked for effects
  // that would come late.
  w.seconds(1.2f);
  if (c.starts) {
    EXPECT_EQ(Data::energy, c.energy - 2);
    // The price must reach the store as well as the live value.
    EXPECT_EQ(w.store.getInt("Energy"), c.energy - 2);
    EXPECT_TRUE(Data::isGame);
    EXPECT_TRUE(w.roots.gameCanvas->activeSelf());
    EXPECT_FALSE(w.roots.mainCanvas->activeSelf());
    EXPECT_FALSE(w.roots.cardCanvas->activeSelf());
    EXPECT_FALSE(w.roots.blockerCanvas->activeSelf());
    EXPECT_EQ(GameController::state, GameState::Running);
    ASSERT_NE(App::bgMusic(), nullptr);
    EXPECT_EQ(App::bgMusic()->name(), "Audio: Game");
    EXPECT_EQ(w.haptics.felt.size(), felt);
    return;
  }
  EXPECT_EQ(Data::energy, c.energy);
  EXPECT_FALSE(Data::isGame);
  EXPECT_TRUE(w.roots.mainCanvas->activeSelf());
  EXPECT_TRUE(w.roots.cardCanvas->activeSelf());
  EXPECT_FALSE(w.roots.gameCanvas->activeSelf());
  EXPECT_FALSE(w.roots.blockerCanvas->activeSelf());
  EXPECT_FALSE(energyEffectShown(w));
  EXPECT_TRUE(MainController::I->enabled());
  EXPECT_EQ(GameController::state, GameState::Off);
  // Compares the object itself and not its name, so music that was stopped and begun anew would
  // fail.
  EXPECT_EQ(App::bgMusic(), music) << "the hub music goes on";
  ASSERT_EQ(w.haptics.felt.size(), felt + 1);
  EXPECT_EQ(w.haptics.felt.back(), platform::HapticPattern::Failure);
}

INSTANTIATE_TEST_SUITE_P(Energy, PlayWithEnergy,
                         ::testing::Values(EnergyCase{0, false}, EnergyCase{1, false},
                                           EnergyCase{2, true}, EnergyCase{3, true}),
                         [](const auto& info) {
                           // Gives each case a readable and unique name, such as Energy2.
                           return "Energy" + std::to_string(info.param.energy);
                         });

TEST(App, ThePlayRoutineCoversTheHubUntilTheBattleIsUp) {
  GameWorld w;
  launchAt(w, 3);
  w.waitForInput();
  // Calls the handler directly, so the first checks see the state before any frame has passed.
  App::I->onPlayClick();
  EXPECT_TRUE(sounding(w, "NewGame"));
  EXPECT_TRUE(energyEffectShown(w));
  EXPECT_TRUE(w.roots.blockerCanvas->activeSelf());
  EXPECT_FALSE(MainController::I->enabled());
  EXPECT_FALSE(Data::isGame);
  // Looks at two moments, 0.8 and 1.0 seconds after the click. The blocker has to stay up through
  // the first, while the game controller is still off, and be gone by the second.
  w.seconds(0.8f);
  EXPECT_FALSE(GameController::I->enabled()) << "the hero is still moving into place";
  EXPECT_TRUE(w.roots.blockerCanvas->activeSelf());
  w.seconds(0.2f);
  EXPECT_TRUE(GameController::I->enabled());
  EXPECT_TRUE(Data::isGame);
  EXPECT_FALSE(w.roots.blockerCanvas->activeSelf());
}

TEST(App, TheTutorialOpensOnLevelOneOnly) {
  for (int level : {1, 2, 10}) {
    // A new world for each level, so that a tutorial opened on level 1 cannot linger into the
    // next.
    GameWorld w;
    launchAt(w, level);
    enterBattle(w);
    EXPECT_EQ(Tutorial::isTutorial, level == 1) << "level " << level;
    EXPECT_EQ(countOf<Tutorial>(w), level == 1 ? 1 : 0) << "level " << level;
  }
}

int musicObjects(GameWorld& w) {
  int n = 0;
  // Goes by the object names, so sound effects, which are audio sources too, are not counted.
  for (auto* s : w.scene().findObjectsOfType<platform::AudioSource>(true)) {
    const std::string& name = s->gameObject().name();
    if (name == "Audio: Hub" || name == "Audio: Game") ++n;
  }
  return n;
}

TEST(App, HubAndBattleNeverKeepTwoMusicObjects) {
  GameWorld w;
  launchAt(w, 3);
  w.waitForInput();
  EXPECT_EQ(musicObjects(w), 1);
  for (int round = 0; round < 2; ++round) {
    App::I->onPlayClick();
    // Checked after each frame, because an overlap or a gap of a single frame would be gone by the
    // end of the change. Asking for exactly one also rules out silence.
    for (int f = 0; f < 72; ++f) {
      w.frames(1);
      ASSERT_EQ(musicObjects(w), 1) << "frame " << f << " of battle " << round;
    }
    App::I->onHub();
    for (int f = 0; f < 60; ++f) {
      w.frames(1);
      ASSERT_EQ(musicObjects(w), 1) << "frame " << f << " of hub " << round;
    }
    EXPECT_EQ(App::bgMusic()->name(), "Audio: Hub");
    EXPECT_TRUE(w.roots.mainCanvas->activeSelf());
    EXPECT_FALSE(w.roots.blockerCanvas->activeSelf());
    EXPECT_FALSE(Data::isGame);
  }
}

struct SuspendedCase {
  int64_t suspended;
  const char* shown;  // nullptr: no offer
};

class HubReturn : public ::testing::TestWithParam<SuspendedCase> {};

// The offer must appear only when there is something to pay out: 0 opens no controller, 1 is shown
// as "1" and 1500 as "1.5k".
TEST_P(HubReturn, OffersTheSuspendedEarnings) {
  GameWorld w;
  launchAt(w, 3);
  enterBattle(w);
  // Set during the battle and before the return, since the way back to the hub is where the offer
  // is made.
  Earnings::suspended(GetParam().suspended);
  App::I->onHub();
  w.seconds(1.0f);
  EXPECT_EQ(countOf<EarningsController>(w), GetParam().shown ? 1 : 0);
  if (!GetParam().shown) return;
  ASSERT_TRUE(EarningsController::I);
  EXPECT_EQ(EarningsController::I->amount, GetParam().suspended);
  EXPECT_EQ(EarningsController::I->earningsField->text, GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Amounts, HubReturn,
                         ::testing::Values(SuspendedCase{0, nullptr}, SuspendedCase{1, "1"},
                                           SuspendedCase{1500, "1.5k"}),
                         [](const auto& info) {
                           return "Suspended" + std::to_string(info.param.suspended);
                         });

// The parameter tells whether the focus is lost in a battle (true) or in the hub (false); both
// must behave alike.
class Reminders : public ::testing::TestWithParam<bool> {};

TEST_P(Reminders, AreScheduledOnFocusLossAndCancelledOnReturn) {
  GameWorld w;
  launchAt(w, 3);
  if (GetParam()) enterBattle(w);
  w.focus(false);
  w.frames(1);
  EXPECT_EQ(w.notifications.scheduled.size(), 12u);
  // Noted before the focus returns, so cancels made earlier do not count and the return must add
  // exactly one.
  const int cancels = w.notifications.cancelCount;
  w.focus(true);
  w.frames(1);
  EXPECT_TRUE(w.notifications.scheduled.empty());
  EXPECT_EQ(w.notifications.cancelCount, cancels + 1);
}

INSTANTIATE_TEST_SUITE_P(Screens, Reminders, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Battle" : "Hub"; });

}  // namespace
}  // namespace nimbrel
