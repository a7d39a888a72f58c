#include "economy/absence_credit.h"

#include <gtest/gtest.h>

#include "economy/data.h"
#include "economy/earnings.h"
#include "economy/energy.h"
#include "economy/save_keys.h"
#include "economy_fixture.h"
#include "flow/app.h"
#include "platform/base/clock.h"

namespace nimbrel {
namespace {

using platform::Clock;

constexpr double kThreeHours = 3 * 3600;

class AbsenceCreditTest : public test::EconomyTest {
 protected:
  // The stored values are written before energy->load(), which reads them; refresh() then follows
  // on the loaded state.
  AbsenceCreditTest() {
    auto* economy = scene.createObject("Economy");
    energy = economy->addComponent<Energy>();
    economy->addComponent<Earnings>();
    store.setLong(save_keys::EARNINGS, 18);
    store.setInt(save_keys::ENERGY, 10);
    store.save();
    energy->load();
    energy->refresh();
  }
  // Uses the stored point's own text format, so the two can be compared as strings.
  std::string now() const { return Clock::formatIso8601(clock.nowUtcSeconds()); }
  Energy* energy;
};

TEST_F(AbsenceCreditTest, ACreditIsOneCommitThatUsesTheAbsenceUp) {
  focus(false);
  clock.advance(kThreeHours);
  // Counted after leaving, so the commit made by the focus loss is not included.
  const int saves = store.saveCount();
  focus(true);

  EXPECT_EQ(store.saveCount(), saves + 1) << "energy, earnings and the point in one commit";
  // 120 s finish the running unit, the remaining 10680 s make 89 more.
  EXPECT_EQ(store.getInt(save_keys::ENERGY), 100);
  // Three hours are 180 whole minutes at 18 each, 3240 in all.
  EXPECT_EQ(store.getLong(save_keys::SUSPENDED_EARNINGS), 180 * 18);
  EXPECT_EQ(store.getString(save_keys::LAST_SESSION_TIME), now());
  EXPECT_EQ(store.getInt(save_keys::TIMER_VALUE), energy->countdownValue);
  for (const char* key : {save_keys::ENERGY, save_keys::SUSPENDED_EARNINGS,
                          save_keys::LAST_SESSION_TIME, save_keys::TIMER_VALUE})
    EXPECT_TRUE(store.isCommitted(key)) << key;
}

// The three short starts add up to 32 s and pay nothing. The last brings it to 93 s: one more
// minute of earnings, but still short of the 120 s a unit of energy needs.
TEST_F(AbsenceCreditTest, StartsThatCrashBeforeLeavingPayTheAbsenceOnce) {
  focus(false);
  const struct {
    double sinceLastStart;
    int64_t suspended;
    int32_t energy;
  } starts[] = {
      {kThreeHours, 3240, 100}, {1, 3240, 100},       {1, 3240, 100},
      {30, 3240, 100},          {61, 3240 + 18, 100},  // a new minute away after the last credit
                                                       // earns again
  };
  for (const auto& s : starts) {
    SCOPED_TRACE(s.sinceLastStart);
    // No focus loss between starts: the game was killed.
    clock.advance(s.sinceLastStart);
    focus(true);
    EXPECT_EQ(store.getLong(save_keys::SUSPENDED_EARNINGS), s.suspended);
    EXPECT_EQ(Data::energy, s.energy);
  }
}

// The countdown goes from 100 to 70, then to 20, and 25 s later the unit is complete. Storing 100
// beside the newer point would count the first 30 s away twice as missing and delay that unit.
TEST_F(AbsenceCreditTest, TheCountdownKeptBesideThePointIsTheOneLeftAtThePoint) {
  // Left with 100 s on the countdown; back 30 s later, then killed 50 s into the session.
  frames(20, 1.0f);
  ASSERT_EQ(energy->countdownValue, 100);
  focus(false);
  clock.advance(30);
  focus(true);
  EXPECT_EQ(store.getInt(save_keys::TIMER_VALUE), 70);
  EXPECT_EQ(Data::energy, 10);
  clock.advance(50);
  focus(true);
  EXPECT_EQ(energy->countdownValue, 20);
  EXPECT_EQ(Data::energy, 10);
  clock.advance(25);
  focus(true);
  EXPECT_EQ(Data::energy, 11) << "the unit due 20 s after the last credit";
}

// Going back 50 s lengthens the running countdown from 120 to 170, while the stored one is held at
// 120.
TEST_F(AbsenceCreditTest, AClockSetBackKeepsACountdownOfAtMostOneUnit) {
  focus(false);
  clock.advance(-50);
  focus(true);
  EXPECT_EQ(energy->countdownValue, 170);
  EXPECT_EQ(store.getInt(save_keys::TIMER_VALUE), 120) << "the next start must find it sound";
}

// Played time must move the stored point along, so 30 s after the kill earn nothing. Left in the
// background, the whole 3630 s count, which is 60 full minutes.
TEST_F(AbsenceCreditTest, AGameKilledAfterAPlayedHourCreditsOnlyWhatCameAfter) {
  scene.createObject("App")->addComponent<App>();
  GameController::state = GameState::Running;  // no earnings overlay to open in this scene
  firstFrame();
  const struct {
    bool played;  // in front, or left open in the background
    int64_t earned;
  } rows[] = {{true, 0}, {false, 60 * 18}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.played);
    // Clears what the previous row earned.
    Earnings::suspended(0);
    scene.sendApplicationFocus(true);
    if (!r.played) scene.sendApplicationFocus(false);
    // Clock and scene move together, one second per frame, so both measures of time agree.
    for (int s = 0; s < 3600; ++s) {
      clock.advance(1);
      scene.frame(1.0f);
    }
    // Killed, so no focus loss; started again 30 s later.
    clock.advance(30);
    scene.sendApplicationFocus(true);
    EXPECT_EQ(store.getLong(save_keys::SUSPENDED_EARNINGS), r.earned);
  }
}

TEST_F(AbsenceCreditTest, AUnitAndTheCountdownItRestartsAreOneCommit) {
  // Left running in the background, with the clock moving as the frames do.
  const auto run = [&](int seconds) {
    for (int s = 0; s < seconds; ++s) {
      clock.advance(1);
      scene.frame(1.0f);
    }
  };
  focus(false);
  run(239);
  ASSERT_EQ(Data::energy, 11);
  const int saves = store.saveCount();
  run(1);
  ASSERT_EQ(Data::energy, 12);
  EXPECT_EQ(store.saveCount(), saves + 1);
  EXPECT_TRUE(store.isCommitted(save_keys::ENERGY));
  EXPECT_TRUE(store.isCommitted(save_keys::TIMER_VALUE));
  EXPECT_EQ(store.getInt(save_keys::TIMER_VALUE), 240 + 120) << "the next unit, from the point";
  run(60);
  focus(true);
  EXPECT_EQ(Data::energy, 12) << "the countdown paid it all";
  EXPECT_EQ(energy->countdownValue, 60);
  EXPECT_EQ(store.getInt(save_keys::TIMER_VALUE), 60);
}

struct Stood {
  int ranBefore;  // seconds the unfocused game stepped, with the clock in step
  int stood;      // then seconds it did not step at all (a machine asleep, a process stopped)
  int ranAfter;   // then seconds it stepped again before the focus came back
  int32_t energy;
  int32_t countdown;
};

class StoodInTheBackground : public AbsenceCreditTest,
                             public ::testing::WithParamInterface<Stood> {};

// Every second away pays once: the countdown pays what it counted, the credit what it missed.
TEST_P(StoodInTheBackground, TheCreditPaysWhatTheCountdownMissed) {
  const Stood& s = GetParam();
  const auto run = [&](int seconds) {
    for (int i = 0; i < seconds; ++i) {
      clock.advance(1);
      scene.frame(1.0f);
    }
  };
  focus(false);
  run(s.ranBefore);
  clock.advance(s.stood);
  run(s.ranAfter);
  focus(true);
  EXPECT_EQ(Data::energy, s.energy);
  EXPECT_EQ(energy->countdownValue, s.countdown);
}

// From 10 energy with a fresh countdown: 120 s, then 120 s a unit, whatever stepped.
INSTANTIATE_TEST_SUITE_P(Rows, StoodInTheBackground,
                         ::testing::Values(Stood{250, 0, 0, 12, 110}, Stood{0, 600, 0, 15, 120},
                                           Stood{50, 300, 100, 13, 30},
                                           Stood{130, 200, 130, 13, 20}));

// Fifteen seconds of play bring the countdown from 120 to 105.
TEST_F(AbsenceCreditTest, LeavingKeepsTheCountdownAndThePointTogether) {
  frames(15, 1.0f);
  const int saves = store.saveCount();
  focus(false);
  EXPECT_EQ(store.saveCount(), saves + 1);
  EXPECT_EQ(store.getInt(save_keys::TIMER_VALUE), 105);
  EXPECT_EQ(store.getString(save_keys::LAST_SESSION_TIME), now());
  EXPECT_TRUE(store.isCommitted(save_keys::TIMER_VALUE));
}

}  // namespace
}  // namespace nimbrel
