/*
 * TimeSystem stores the moment the player leaves and later reports the seconds since then. The
 * tests move the fixture's clock between setAbsencePoint and getAbsenceTime, or put text straight
 * into the store. A missing point counts as no absence, while one that cannot be read gives no
 * value at all, and callers have to tell the two apart.
 */
#include "economy/time_system.h"

#include <gtest/gtest.h>

#include <limits>

#include "economy/save_keys.h"
#include "economy_fixture.h"

namespace nimbrel {
namespace {

using TimeSystemTest = test::EconomyTest;

TEST_F(TimeSystemTest, NoPointMeansNoAbsence) {
  EXPECT_EQ(TimeSystem::getAbsenceTime(), 0);
}

// In the second row 91.6 is measured from the stored 0, which gives 91; with the fraction kept,
// 90.7 would give 90. A clock set back gives a negative absence, as 50 - 100 does.
TEST_F(TimeSystemTest, CountsWholeSecondsFromTheStoredSecond) {
  const struct {
    double takenAt;  // seconds after 10:00:00
    double readAt;
    int32_t absence;
  } rows[] = {
      {0.0, 90.7, 90},
      // The point keeps whole seconds only: 10:00:00.9 is stored as 10:00:00.
      {0.9, 91.6, 91},
      {0.0, 0.0, 0},
      {30.0, 29.5, 0},  // half a second back truncates toward zero
      {100.0, 50.0, -50},
      {0.0, 86400.0 * 7, 604800},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.readAt);
    clock.set(test::kTenOClock + r.takenAt);
    TimeSystem::setAbsencePoint();
    clock.set(test::kTenOClock + r.readAt);
    EXPECT_EQ(TimeSystem::getAbsenceTime(), r.absence);
  }
}

TEST_F(TimeSystemTest, ThePointIsSavedAtOnce) {
  const int saves = store.saveCount();
  TimeSystem::setAbsencePoint();
  EXPECT_EQ(store.saveCount(), saves + 1);
  EXPECT_TRUE(store.isCommitted(save_keys::LAST_SESSION_TIME));
  EXPECT_EQ(store.getString(save_keys::LAST_SESSION_TIME), "2026-12-22T10:00:00Z");
}

TEST_F(TimeSystemTest, UnreadableTextFails) {
  // The last text lacks only the closing Z, and that is enough to refuse it.
  for (const char* text : {"", "yesterday", "22.12.2026 10:00:00", "2026-12-22T10:00:00"}) {
    SCOPED_TRACE(text);
    store.setString(save_keys::LAST_SESSION_TIME, text);
    EXPECT_EQ(TimeSystem::getAbsenceTime(), std::nullopt);
  }
  store.setInt(save_keys::LAST_SESSION_TIME, 5);  // a value of the wrong type
  EXPECT_EQ(TimeSystem::getAbsenceTime(), std::nullopt);
}

TEST_F(TimeSystemTest, AbsencesBeyondInt32Saturate) {
  // Two thousand years are over 60 billion seconds, far beyond the 2147483647 an int32 can hold.
  // The year 9999 goes as far past the other end.
  store.setString(save_keys::LAST_SESSION_TIME, "0000-01-01T00:00:00Z");
  EXPECT_EQ(TimeSystem::getAbsenceTime(), std::numeric_limits<int32_t>::max());
  store.setString(save_keys::LAST_SESSION_TIME, "9999-12-31T23:59:59Z");
  EXPECT_EQ(TimeSystem::getAbsenceTime(), std::numeric_limits<int32_t>::min());
}

}  // namespace
}  // namespace nimbrel
