// Energy is paid for each second once: by the running countdown, focused or not, or by the
// credit for time the game did not run. The real game, with its clock moving in step.

#include <gtest/gtest.h>

#include <string>

#include "economy/data.h"
#include "economy/energy.h"
#include "support/game_world.h"

namespace nimbrel {
namespace {

using testing::GameWorld;

/// Frames with the device clock moving along, as on a real machine.
void live(GameWorld& w, int seconds) {
  for (int i = 0; i < seconds * 60; ++i) w.frames(1);
}

/// A start with full energy; 30 s later the player pays `amount`, which starts the countdown.
void startAndPay(GameWorld& w, int amount) {
  w.store.setInt("Energy", Energy::MAX_ENERGY);
  w.store.save();
  w.start();
  live(w, 30);
  ASSERT_TRUE(Energy::I->trySubtract(amount));
  ASSERT_EQ(Energy::I->countdownValue, Energy::ENERGY_REFRESH_TIME);
}

/// Units that fall due `seconds` after a countdown with `left` seconds to go.
int unitsDue(int left, int seconds) {
  return seconds < left ? 0 : 1 + (seconds - left) / Energy::ENERGY_REFRESH_TIME;
}

/// The countdown `seconds` after one with `left` seconds to go.
int countdownAfter(int left, int seconds) {
  return seconds < left
             ? left - seconds
             : Energy::ENERGY_REFRESH_TIME - (seconds - left) % Energy::ENERGY_REFRESH_TIME;
}

struct Background {
  int left;     // seconds on the countdown when the window loses focus
  int seconds;  // how long it runs unfocused
};

class RunningUnfocused : public ::testing::TestWithParam<Background> {};

// A desktop window that loses focus keeps stepping, so its countdown goes on paying.
TEST_P(RunningUnfocused, TheCreditOnReturnPaysNothingTheCountdownPaid) {
  const Background& b = GetParam();
  GameWorld w;
  startAndPay(w, 10);
  live(w, Energy::ENERGY_REFRESH_TIME - b.left);
  ASSERT_EQ(Energy::I->countdownValue, b.left);
  const int expected = 90 + unitsDue(b.left, b.seconds);

  w.focus(false);
  live(w, b.seconds);
  EXPECT_EQ(Data::energy, expected) << "paid by the countdown while unfocused";
  w.focus(true);
  w.frames(1);
  EXPECT_EQ(Data::energy, expected) << "and not again on return";
  EXPECT_EQ(w.store.getInt("Energy"), expected);
  if (expected < Energy::MAX_ENERGY)
    EXPECT_NEAR(Energy::I->countdownValue, countdownAfter(b.left, b.seconds), 1);
  else
    EXPECT_FALSE(Energy::I->isTimerRunnig);
}

INSTANTIATE_TEST_SUITE_P(Durations, RunningUnfocused,
                         ::testing::Values(Background{100, 30}, Background{100, 99},
                                           Background{100, 101}, Background{120, 250},
                                           Background{40, 250}, Background{60, 600},
                                           Background{60, 1200}),
                         [](const auto& info) {
                           return std::to_string(info.param.left) + "LeftThen" +
                                  std::to_string(info.param.seconds) + "Seconds";
                         });

struct Kill {
  bool background;  // the window had lost focus before the payment
  int after;        // seconds from the payment to the kill
  int dead;         // seconds until the game is started again
};

class KilledAfterARefill : public ::testing::TestWithParam<Kill> {};

// The kill leaves only what was committed: no focus loss, no last frame.
TEST_P(KilledAfterARefill, TheStartAfterPaysNoUnitTwice) {
  const Kill& k = GetParam();
  GameWorld w;
  startAndPay(w, 10);
  if (k.background) w.focus(false);
  live(w, k.after);
  ASSERT_EQ(Data::energy, 90 + unitsDue(Energy::ENERGY_REFRESH_TIME, k.after));
  const int saves = w.store.saveCount();
  w.store.dropPending();
  w.end();
  ASSERT_EQ(w.store.saveCount(), saves) << "a killed game writes nothing more";

  w.clock.advance(k.dead);
  w.start();
  w.frames(2);
  const int since = k.after + k.dead;
  const int expected = 90 + unitsDue(Energy::ENERGY_REFRESH_TIME, since);
  EXPECT_EQ(Data::energy, expected);
  EXPECT_EQ(w.store.getInt("Energy"), expected);
  EXPECT_NEAR(Energy::I->countdownValue, countdownAfter(Energy::ENERGY_REFRESH_TIME, since), 1);
  if (k.background) {
    // The point stays where the focus was lost: every minute in the background still earns.
    EXPECT_EQ(w.store.getLong("SuspendedEarnings"), int64_t{18} * (since / 60));
  }
}

INSTANTIATE_TEST_SUITE_P(Kills, KilledAfterARefill,
                         ::testing::Values(Kill{false, 20, 5}, Kill{false, 20, 110},
                                           Kill{false, 125, 5}, Kill{false, 125, 100},
                                           Kill{false, 125, 120}, Kill{false, 170, 30},
                                           Kill{false, 250, 5}, Kill{true, 20, 5},
                                           Kill{true, 125, 5}, Kill{true, 125, 120},
                                           Kill{true, 250, 10}, Kill{true, 620, 0}),
                         [](const auto& info) {
                           return std::string(info.param.background ? "Background" : "Played") +
                                  std::to_string(info.param.after) + "Then" +
                                  std::to_string(info.param.dead) + "Dead";
                         });

}  // namespace
}  // namespace nimbrel
