/*
 * Puts wrong values into the store of a stopped game and checks that the next start repairs them
 * before play goes on. Values travel as a variant that keeps their type, so a number stored with
 * the wrong type counts as a difference even when it is equal. Most tests go through a full
 * restart and look at the store, the log and the running game. The others call checkSavedValues
 * between stop and start, where its returned count of repairs and the saves it makes can be seen
 * alone.
 */
#include "economy/save_checks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <variant>

#include "economy/card.h"
#include "economy/data.h"
#include "economy/save_keys.h"
#include "platform/base/clock.h"
#include "platform/base/log.h"
#include "platform/store/memory_settings_store.h"
#include "support/game_world.h"

namespace nimbrel {
namespace {

using ValueType = platform::SettingsStore::ValueType;
using Stored = std::variant<int32_t, int64_t, bool, std::string>;

// A variant holds one alternative at a time, so just one of these branches runs. The type written
// in a test row thus picks the setter: int64_t{7} is stored as a long, int32_t{7} as an int.
void put(platform::SettingsStore& store, const std::string& key, const Stored& v) {
  if (auto* i = std::get_if<int32_t>(&v)) store.setInt(key, *i);
  if (auto* l = std::get_if<int64_t>(&v)) store.setLong(key, *l);
  if (auto* b = std::get_if<bool>(&v)) store.setBool(key, *b);
  if (auto* t = std::get_if<std::string>(&v)) store.setString(key, *t);
}

/// What the store holds under key, in the type it holds it with.
Stored held(const platform::SettingsStore& store, const std::string& key) {
  // Asking for the type first matters because variants are equal only when they hold the same
  // alternative: a long 5000 differs from an int 5000.
  switch (store.typeOf(key)) {
    case ValueType::Int:
      return store.getInt(key);
    case ValueType::Long:
      return store.getLong(key);
    case ValueType::Bool:
      return store.getBool(key);
    default:
      return store.getString(key);
  }
}

// Skips empty slots in the card list. The -99 lies below the lowest level of 1, so a card that is
// not found fails the comparison.
int64_t cardLevel(const std::string& type) {
  for (auto& c : Card::cards)
    if (c && c->cardType == type) return c->level;
  return -99;
}

constexpr int32_t kIntMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();

/// The game restarted on a store that a player or a broken tool changed.
class SaveChecksTest : public ::testing::Test {
 protected:
  /// Restarts the game after `key` was set to `v` behind its back.
  void restartWith(const std::string& key, const Stored& v) {
    // The game is stopped first, so that nothing it writes on its way out can replace the changed
    // value.
    world.stop();
    put(world.store, key, v);
    world.store.save();
    // Read just before the start, so the later difference counts only the copies this start asked
    // for.
    copiesBefore = world.store.copiesAsked();
    world.start();
  }
  testing::GameWorld world;
  int copiesBefore = 0;
};

// The rows share one world and run in order, each restart finding what the row before left. They
// show levels held to 1 through 1000 and energy to 0 through 100, while a sound number of the
// wrong type keeps its value and changes only its type.
TEST_F(SaveChecksTest, TamperedValuesAreRepairedToTheNearestSoundValue) {
  const struct {
    const char* key;
    Stored tampered;
    Stored repaired;
    // A function rather than a value, because it has to be read after the restart; lambdas without
    // captures convert to this pointer.
    int64_t (*live)();  // what the running game took, where it keeps it
    const char* warning;
  } rows[] = {
      {"GameLevel", kIntMax, int32_t{1000}, [] { return int64_t{Data::gameLevel}; },
       "'GameLevel' held 2147483647, using 1000"},
      {"GameLevel", int32_t{-20}, int32_t{1}, [] { return int64_t{Data::gameLevel}; },
       "'GameLevel' held -20, using 1"},
      {"GameLevel", int32_t{1001}, int32_t{1000}, [] { return int64_t{Data::gameLevel}; },
       "'GameLevel' held 1001, using 1000"},
      {"GameLevel", std::string("99999999999999999999"), int32_t{1000},
       [] { return int64_t{Data::gameLevel}; },
       "'GameLevel' held text '99999999999999999999', using 1000"},
      {"Energy", kIntMin, int32_t{0}, [] { return int64_t{Data::energy}; },
       "'Energy' held -2147483648, using 0"},
      {"Energy", int32_t{250}, int32_t{100}, [] { return int64_t{Data::energy}; },
       "'Energy' held 250, using 100"},
      {"OrbLevel", kIntMin, int32_t{1}, [] { return cardLevel("Orb"); },
       "'OrbLevel' held -2147483648, using 1"},
      {"EarningsLevel", int64_t{7}, int32_t{7}, [] { return cardLevel("Earnings"); },
       "'EarningsLevel' held long 7, using 7"},
      {"Money", std::string("5000"), int64_t{5000}, [] { return Data::money; },
       "'Money' held text '5000', using 5000"},
      {"Money", std::string(" -12 "), int64_t{0}, [] { return Data::money; },
       "'Money' held text ' -12 ', using 0"},
      {"Money", int32_t{640}, int64_t{640}, [] { return Data::money; },
       "'Money' held int 640, using 640"},
      {"Money", std::string("lots"), int64_t{0}, [] { return Data::money; },
       "'Money' held text 'lots', using 0"},
      {"Money", std::string("5000.9"), int64_t{5000}, [] { return Data::money; },
       "'Money' held text '5000.9', using 5000"},
      {"Money", std::string("inf"), int64_t{0}, [] { return Data::money; },
       "'Money' held text 'inf', using 0"},
  };
  // Text is read as a number where it can be: '5000.9' loses its fraction and gives 5000, ' -12 '
  // is read past its spaces and then raised to 0, while 'lots' and 'inf' give 0.
  for (const auto& r : rows) {
    SCOPED_TRACE(r.warning);
    platform::Log::Capture log;
    restartWith(r.key, r.tampered);
    EXPECT_EQ(held(world.store, r.key), r.repaired);
    // The repair must be committed, not just set, or the next start would find the bad value
    // again.
    EXPECT_TRUE(world.store.isCommitted(r.key));
    EXPECT_EQ(r.live(), std::visit(
                            [](auto v) -> int64_t {
                              // The branch has to be chosen at compile time, since a string does
                              // not convert to int64_t and the lambda is built for each
                              // alternative.
                              if constexpr (std::is_same_v<decltype(v), std::string>)
                                return -1;
                              else
                                return int64_t(v);
                            },
                            r.repaired));
    EXPECT_TRUE(log.contains(r.warning));
    // One copy per start, counted from copiesBefore because the total grows with each row.
    EXPECT_EQ(world.store.copiesAsked(), copiesBefore + 1) << "the store as found is kept";
  }
}

// These rows have no live value to compare, so only the store and the warning are checked. Text
// that is no number turns the countdown into a full 120 rather than 0, and the negative OrbSpeed
// of -536 is kept, changing only from text to int.
TEST_F(SaveChecksTest, ValuesOnlyReadLaterAreRepairedAtStartUpToo) {
  const struct {
    const char* key;
    Stored tampered;
    Stored repaired;
    const char* warning;
  } rows[] = {
      {"TimerValue", int32_t{-1}, int32_t{0}, "'TimerValue' held -1, using 0"},
      {"TimerValue", int32_t{900}, int32_t{120}, "'TimerValue' held 900, using 120"},
      {"TimerValue", std::string("soon"), int32_t{120}, "'TimerValue' held text 'soon', using 120"},
      {"SuspendedEarnings", int64_t{-5}, int64_t{0}, "'SuspendedEarnings' held -5, using 0"},
      {"Orb", std::string("12"), int64_t{12}, "'Orb' held text '12', using 12"},
      {"VibrationState", std::string("true"), true,
       "'VibrationState' held text 'true', using true"},
      {"MusicState", int32_t{0}, false, "'MusicState' held int 0, using false"},
      {"OrbSpeed", std::string("-536"), int32_t{-536}, "'OrbSpeed' held text '-536', using -536"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.warning);
    platform::Log::Capture log;
    restartWith(r.key, r.tampered);
    EXPECT_EQ(held(world.store, r.key), r.repaired);
    EXPECT_TRUE(log.contains(r.warning));
  }
}

// A unit refilled while the window ran in the background keeps the countdown from the point
// where the focus was lost, so it can exceed one unit by the time since that point.
TEST_F(SaveChecksTest, TheCountdownMayExceedOneUnitByTheTimeSinceThePointAndNoMore) {
  // The upper limit is 120 plus the seconds since the point, and a point in the future adds
  // nothing. With a point 1000 seconds ago the limit is 1120, so 1120 stays and 1121 is cut to
  // 1120; with one 300 seconds ahead it is 120, so 200 becomes 120 and 80 stays.
  const struct {
    double pointAgo;  // seconds; negative: a point the clock has not reached yet
    int32_t kept;
    int32_t checked;
  } rows[] = {{1000, 900, 900}, {1000, 1120, 1120}, {1000, 1121, 1120}, {1000, 50000, 1120},
              {0, 121, 120},    {-300, 200, 120},   {-300, 80, 80}};
  for (const auto& r : rows) {
    SCOPED_TRACE(std::to_string(r.pointAgo) + " " + std::to_string(r.kept));
    world.stop();
    world.store.setString("LastSessionTime",
                          platform::Clock::formatIso8601(world.clock.nowUtcSeconds() - r.pointAgo));
    world.store.setInt("TimerValue", r.kept);
    world.store.save();
    platform::Log::Capture log;
    // Called directly while the game is stopped, so the count can be checked: 0 when the kept
    // value was within the limit, 1 when it was cut.
    EXPECT_EQ(checkSavedValues(world.store, world.clock), r.kept == r.checked ? 0 : 1);
    EXPECT_EQ(world.store.getInt("TimerValue"), r.checked);
    // Started again so that the next row has a running game to stop.
    world.start();
  }
}

TEST_F(SaveChecksTest, AnAbsencePointNotInTheStoredFormBecomesNow) {
  // Each row misses the form in its own way: a plain word, no 'T' and 'Z', a trailing space, a day
  // that February does not have, and a number instead of text.
  const Stored rows[] = {std::string("yesterday"), std::string("2026-12-22 10:00:00"),
                         std::string("2026-12-22T10:00:00Z "), std::string("2026-02-30T10:00:00Z"),
                         int64_t{1797933600}};
  for (const auto& tampered : rows) {
    platform::Log::Capture log;
    restartWith("LastSessionTime", tampered);
    // Taken after the restart, so the world's clock must still stand where the start read it.
    const std::string now = platform::Clock::formatIso8601(world.clock.nowUtcSeconds());
    EXPECT_EQ(held(world.store, "LastSessionTime"), Stored(now));
    EXPECT_TRUE(log.contains("'LastSessionTime' held ")) << now;
  }
}

TEST_F(SaveChecksTest, ASoundStoreIsLeftAloneAndNothingIsCopied) {
  // A store the game itself wrote: levels and money moved, an absence point, a countdown.
  world.store.setInt("GameLevel", 1000);
  // Money has no upper limit below that of its type, so the largest value must pass untouched.
  world.store.setLong("Money", std::numeric_limits<int64_t>::max());
  world.store.setInt("Energy", 0);
  world.store.setInt("TimerValue", 120);
  world.store.setInt("OrbLevel", 1000);
  world.store.setLong("SuspendedEarnings", 0);
  world.store.save();
  world.stop();
  // Counted after the stop, so that saves made while stopping are not taken for saves of the
  // check.
  const int saves = world.store.saveCount();
  platform::Log::Capture log;
  EXPECT_EQ(checkSavedValues(world.store, world.clock), 0);
  EXPECT_EQ(world.store.saveCount(), saves);
  EXPECT_EQ(world.store.copiesAsked(), 0);
  // Stricter than the absence of warnings: a sound store must not cause a single line.
  EXPECT_TRUE(log.lines().empty());
}

// Three values are wrong, in range or in type. The check returns 3 and logs three warnings, yet
// asks for one copy and adds one save, so the copy shows the store before the repairs and they are
// committed together.
TEST_F(SaveChecksTest, SeveralRepairsKeepOneCopyAndCommitOnce) {
  world.stop();
  world.store.setInt("GameLevel", -20);
  world.store.setString("Money", "5000");
  world.store.setInt("Energy", -3);
  world.store.save();
  const int saves = world.store.saveCount();
  platform::Log::Capture log;
  EXPECT_EQ(checkSavedValues(world.store, world.clock), 3);
  EXPECT_EQ(world.store.copiesAsked(), 1);
  EXPECT_EQ(world.store.saveCount(), saves + 1);
  int warnings = 0;
  // The comparison adds 1 for a line with the prefix and 0 for others, so other log lines do not
  // disturb the count.
  for (const auto& line : log.lines()) warnings += line.find("settings: '") != std::string::npos;
  EXPECT_EQ(warnings, 3);
}

}  // namespace
}  // namespace nimbrel
