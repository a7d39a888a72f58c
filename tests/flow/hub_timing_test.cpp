/*
 * Checks the hub's time rules in a simulated game: when its controls begin to take taps, how the
 * energy countdown reads, and what an absence credits. Each test writes its starting energy to the
 * store before start(), then moves time on by frames or seconds. The absence cases use two kinds
 * of time in turn: running seconds bring the countdown part way, then the clock alone is advanced
 * between losing and regaining focus.
 */
#include <gtest/gtest.h>

#include <string>

#include "economy/data.h"
#include "economy/energy.h"
#include "flow/settings_controller.h"
#include "flow_world.h"

namespace nimbrel {
namespace {

using testing::countOf;
using testing::GameWorld;

// The hub's controls ignore touches for the first half second of game time.
struct EarlyTap {
  const char* control;
  int framesBefore;  // at 60 frames a second
  bool reacts;
};

// GoogleTest finds this overload by the argument's type and prints it in failure messages instead
// of raw bytes.
void PrintTo(const EarlyTap& r, std::ostream* os) {
  *os << r.control << " after " << r.framesBefore << " frames";
}

class HubInputDelay : public ::testing::TestWithParam<EarlyTap> {};

TEST_P(HubInputDelay, ControlsReactOnlyAfterHalfASecond) {
  const EarlyTap& row = GetParam();
  GameWorld w;
  w.store.setInt("Energy", 50);
  w.store.save();
  w.start();
  w.frames(row.framesBefore);
  platform::GameObject* control = w.find(row.control);
  ASSERT_NE(control, nullptr);
  w.tap(*control);
  // The two controls show a reaction differently: Play spends 2 energy, so 50 becomes 48, while
  // Settings opens its overlay. The rows at 27 and 33 frames, 0.45 s and 0.55 s, stand either side
  // of the half second.
  const bool reacted =
      std::string(row.control) == "Play" ? Data::energy == 48 : countOf<SettingsController>(w) == 1;
  EXPECT_EQ(reacted, row.reacts);
}

INSTANTIATE_TEST_SUITE_P(Times, HubInputDelay,
                         ::testing::Values(EarlyTap{"Settings", 0, false},
                                           EarlyTap{"Settings", 15, false},
                                           EarlyTap{"Settings", 27, false},
                                           EarlyTap{"Settings", 33, true},
                                           EarlyTap{"Play", 27, false}, EarlyTap{"Play", 33, true}),
                         [](const auto& info) {
                           return std::string(info.param.control) + "After" +
                                  std::to_string(info.param.framesBefore) + "Frames";
                         });

TEST(EnergyCountdown, TheHubShowsMinutesAndTwoDigitSeconds) {
  GameWorld w;
  w.store.setInt("Energy", 99);
  w.store.save();
  w.start();
  const struct {
    float at;  // seconds since start-up
    const char* shown;
  } rows[] = {{0.5f, "2:00"},  {10.5f, "1:50"}, {50.5f, "1:10"},  {59.5f, "1:01"},
              {60.5f, "1:00"}, {61.5f, "0:59"}, {110.5f, "0:10"}, {111.5f, "0:09"}};
  float now = 0.0f;
  for (const auto& row : rows) {
    // The samples sit half a second off the whole seconds, so a frame of rounding cannot change
    // the text. Each wait is the difference from the last sample: 10.5 - 0.5 runs 10 s and takes
    // 2:00 to 1:50.
    w.seconds(row.at - now);
    now = row.at;
    EXPECT_EQ(Energy::I->timeField->text, row.shown) << row.at << " s";
  }
}

// The energy credited for an absence next to the countdown's stored seconds.
struct Absence {
  int beyondTimer;  // absence minus the stored countdown, in seconds
  int units;
  int countdown;
};

void PrintTo(const Absence& r, std::ostream* os) {
  *os << "timer " << r.beyondTimer;
}

class EnergyAbsence : public ::testing::TestWithParam<Absence> {};

TEST_P(EnergyAbsence, CreditsTheRunningUnitOnceTheStoredTimeHasPassed) {
  const Absence& row = GetParam();
  GameWorld w;
  w.store.setInt("Energy", 90);
  w.store.save();
  w.start();
  w.seconds(60.5f);
  const int32_t timer = Energy::I->countdownValue;
  ASSERT_GT(timer, 0);
  ASSERT_LT(timer, 120);

  w.focus(false);
  EXPECT_EQ(w.store.getInt("TimerValue"), timer);
  // Only the clock moves here. With a stored 60, the row of 121 means 181 s away: 60 finish the
  // running unit, 120 a second one, and the last second leaves 119 on the countdown.
  w.clock.advance(double(timer + row.beyondTimer));
  w.focus(true);
  EXPECT_EQ(Data::energy, 90 + row.units);
  EXPECT_EQ(w.store.getInt("Energy"), 90 + row.units);
  EXPECT_EQ(Energy::I->countdownValue, row.countdown);
}

INSTANTIATE_TEST_SUITE_P(Absences, EnergyAbsence,
                         ::testing::Values(Absence{-1, 0, 1}, Absence{0, 1, 120},
                                           Absence{1, 1, 119}, Absence{120, 2, 120},
                                           Absence{121, 2, 119}),
                         [](const auto& info) {
                           // Test names may not hold a minus sign, so -1 becomes Short1s and 121
                           // becomes Beyond121s.
                           const int d = info.param.beyondTimer;
                           return d == 0 ? std::string("EqualToTheTimer")
                                         : (d < 0 ? "Short" : "Beyond") +
                                               std::to_string(d < 0 ? -d : d) + "s";
                         });

}  // namespace
}  // namespace nimbrel
