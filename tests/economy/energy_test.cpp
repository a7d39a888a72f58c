#include "economy/energy.h"

#include <gtest/gtest.h>

#include "economy/data.h"
#include "economy/save_keys.h"
#include "economy_fixture.h"
#include "platform/scene/time.h"

namespace nimbrel {
namespace {

class EnergyTest : public test::EconomyTest {
 protected:
  EnergyTest() {
    hub = scene.createObject("Hub");
    energy = scene.createObject("Energy", hub)->addComponent<Energy>();
    energy->energyField = label("EnergyField", hub);
    auto* timer = scene.createObject("Timer", hub);
    energy->timer = timer;
    // The time label is a child of the timer object, so hiding the timer hides the countdown text
    // with it.
    energy->timeField = label("TimeField", timer);
  }
  /// Start-up with a stored energy, then the hub's first redraw.
  void start(int32_t stored) {
    // The value has to be in the store before load() reads it; refresh() then draws it and starts
    // the countdown if energy is missing.
    store.setInt(save_keys::ENERGY, stored);
    energy->load();
    energy->refresh();
  }
  void away(double seconds) {
    firstFrame();
    focus(false);
    clock.advance(seconds);
    focus(true);
  }
  bool timerShown() const { return energy->timer->activeSelf(); }
  std::string countdown() const { return energy->timeField->text; }
  platform::GameObject* hub;
  Energy* energy;
};

TEST_F(EnergyTest, TheFirstEnergyCreatedIsTheInstance) {
  // A later Energy does not take over the instance set by the one from the fixture.
  scene.createObject("Other")->addComponent<Energy>();
  EXPECT_EQ(Energy::I.get(), energy);
}

TEST_F(EnergyTest, PaysOnlyWhatThereIs) {
  const struct {
    int32_t before;
    int32_t amount;
    bool paid;
    int32_t after;
  } rows[] = {{2, 2, true, 0}, {1, 2, false, 1}, {0, 2, false, 0}, {100, 2, true, 98}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.before);
    start(r.before);
    const int saves = store.saveCount();
    EXPECT_EQ(energy->trySubtract(r.amount), r.paid);
    EXPECT_EQ(Data::energy, r.after);
    EXPECT_EQ(store.getInt(save_keys::ENERGY), r.after);
    // A refused payment changes nothing and does not save; a paid one saves exactly once.
    EXPECT_EQ(store.saveCount(), saves + (r.paid ? 1 : 0));
    EXPECT_EQ(energy->energyField->text, std::to_string(r.after));
  }
}

TEST_F(EnergyTest, OneUnitRefillsEvery120SecondsOfRealTimeEvenWhilePaused) {
  start(100);
  EXPECT_FALSE(timerShown());
  ASSERT_TRUE(energy->trySubtract(2));
  EXPECT_TRUE(timerShown());
  EXPECT_TRUE(energy->isTimerRunnig);
  EXPECT_EQ(countdown(), "2:00");

  platform::Time::setTimeScale(0.0f);
  frames(2, 0.5f);
  EXPECT_EQ(countdown(), "1:59");
  // One second has passed, and 118 more leave 0:01. The next second completes the 120 s and pays
  // the unit, so 0:00 is not seen here: the text goes straight back to 2:00.
  frames(2 * 118, 0.5f);
  EXPECT_EQ(countdown(), "0:01");
  EXPECT_EQ(Data::energy, 98);
  frames(2, 0.5f);
  EXPECT_EQ(Data::energy, 99);
  EXPECT_EQ(store.getInt(save_keys::ENERGY), 99);
  EXPECT_EQ(countdown(), "2:00") << "the next unit starts at once";
  EXPECT_TRUE(timerShown());
  frames(2 * 120, 0.5f);
  EXPECT_EQ(Data::energy, 100);
  EXPECT_FALSE(timerShown());
  EXPECT_FALSE(energy->isTimerRunnig);
  // At 100 the countdown is stopped, so further time adds nothing.
  frames(2 * 200, 0.5f);
  EXPECT_EQ(Data::energy, 100);
}

TEST_F(EnergyTest, AddClampsAtTheMaximumAndIgnoresNegatives) {
  start(98);
  ASSERT_TRUE(energy->isTimerRunnig);
  // 98 + 5 would be 103; the balance stops at 100, which also ends the countdown routine and hides
  // the timer.
  energy->add(5);
  EXPECT_EQ(Data::energy, 100);
  EXPECT_FALSE(energy->isTimerRunnig);
  EXPECT_FALSE(energy->_timerCo.running());
  EXPECT_FALSE(timerShown());

  start(50);
  // The wrong text shows that add() redraws the label even when the amount is ignored.
  energy->energyField->setText("stale");
  const int saves = store.saveCount();
  energy->add(-3);
  EXPECT_EQ(Data::energy, 50);
  EXPECT_EQ(store.saveCount(), saves + 1) << "saved although nothing changed";
  EXPECT_EQ(energy->energyField->text, "50");
}

// Minutes wrap at 60 and hours are dropped: 3700 s is 61 minutes and 40 seconds, shown as 1:40.
TEST_F(EnergyTest, CountdownText) {
  const struct {
    float seconds;
    const char* text;
  } rows[] = {{120, "2:00"}, {61, "1:01"},  {9, "0:09"},   {0, "0:00"},
              {170, "2:50"}, {599, "9:59"}, {3700, "1:40"}};
  for (const auto& r : rows) {
    energy->refreshTime(r.seconds);
    EXPECT_EQ(countdown(), r.text) << r.seconds;
  }
}

// 60 s of the unit are left and 30 s pass away, so 30 remain and no unit is due. One frame and
// then 29 more finish it.
TEST_F(EnergyTest, AShortAbsenceContinuesTheRunningCountdown) {
  start(50);
  frames(60, 1.0f);
  ASSERT_EQ(energy->countdownValue, 60);
  away(30);
  EXPECT_EQ(store.getInt(save_keys::TIMER_VALUE), 30) << "what is left at the new point";
  EXPECT_EQ(Data::energy, 50);
  EXPECT_EQ(energy->countdownValue, 30);
  frames(1, 1.0f);
  EXPECT_EQ(countdown(), "0:29");
  frames(29, 1.0f);
  EXPECT_EQ(Data::energy, 51);
}

TEST_F(EnergyTest, ALongAbsenceFinishesTheUnitAndAddsWholeUnits) {
  start(90);
  frames(20, 1.0f);
  ASSERT_EQ(energy->countdownValue, 100);
  // 100 s finish the running unit, 500 s make 4 more units and 20 s of the next.
  away(600);
  EXPECT_EQ(Data::energy, 95);
  EXPECT_EQ(store.getInt(save_keys::ENERGY), 95);
  // 600 s are five full intervals, so the countdown lands on the 100 it had before; the energy is
  // what shows the time was credited.
  EXPECT_EQ(energy->countdownValue, 100);
  frames(1, 1.0f);
  EXPECT_EQ(countdown(), "1:39");
}

// 86400 / 120 is 720 units, far more than the 100 that fit.
TEST_F(EnergyTest, ADayAwayFillsUpAndStopsTheCountdown) {
  start(0);
  away(86400);
  EXPECT_EQ(Data::energy, 100);
  EXPECT_FALSE(energy->isTimerRunnig);
  EXPECT_FALSE(timerShown());
}

TEST_F(EnergyTest, TheFirstStartCreditsNothing) {
  start(40);
  frames(30, 1.0f);
  ASSERT_EQ(energy->countdownValue, 90);
  // Focus is gained here with no loss before it, so there is no absence to credit. The countdown
  // still restarts, from 90 back to the full 120.
  focus(true);
  EXPECT_EQ(Data::energy, 40);
  EXPECT_EQ(energy->countdownValue, 120);
}

// An absence of -50 s is subtracted like any other: 120 - (-50) = 170, longer than a normal
// interval, and no energy is taken.
TEST_F(EnergyTest, AClockSetBackLengthensTheCountdown) {
  start(50);
  away(-50);
  EXPECT_EQ(Data::energy, 50);
  EXPECT_EQ(energy->countdownValue, 170);
  frames(1, 1.0f);
  EXPECT_EQ(countdown(), "2:49");
}

TEST_F(EnergyTest, AnUnreadableAbsencePointChangesNothing) {
  start(50);
  frames(10, 1.0f);
  focus(false);
  store.setString(save_keys::LAST_SESSION_TIME, "not a time");
  store.save();
  clock.advance(1000);
  // Counted after the test's own save, so a difference could come only from regaining focus. The
  // countdown stays at 110 instead of restarting at 120.
  const int saves = store.saveCount();
  focus(true);
  EXPECT_EQ(Data::energy, 50);
  EXPECT_EQ(energy->countdownValue, 110);
  EXPECT_EQ(store.saveCount(), saves);
}

TEST_F(EnergyTest, TheCountdownStartsAgainAfterTheHubWasHidden) {
  start(50);
  frames(5, 1.0f);
  hub->setActive(false);  // hiding the object stops its routines
  frames(5, 1.0f);
  hub->setActive(true);
  // The stopped routine is started again by this redraw, and 120 one-second frames are then enough
  // for one unit.
  energy->refresh();
  EXPECT_TRUE(energy->_timerCo.running());
  frames(120, 1.0f);
  EXPECT_EQ(Data::energy, 51);
}

}  // namespace
}  // namespace nimbrel
