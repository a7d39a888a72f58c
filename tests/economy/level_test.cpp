/*
 * Checks the game level, its storage and the bar of neighbouring levels. Level::add() and
 * Level::set() change Data::gameLevel within 1 to 1000 and save it, while Level::load() copies the
 * stored value back. Drawing is a separate step: set() redraws the bar, add() leaves that to the
 * caller. The tests read the bar through its slots' active flags and labels.
 */
#include "economy/level.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "economy/data.h"
#include "economy/level_bar.h"
#include "economy/save_keys.h"
#include "economy_fixture.h"

namespace nimbrel {
namespace {

class LevelTest : public test::EconomyTest {
 protected:
  LevelTest() {
    auto* barObject = scene.createObject("LevelBar");
    bar = barObject->addComponent<LevelBar>();
    // Slot and label share an index, and the middle one, index 2, shows the current level.
    for (int i = 0; i < 5; ++i) {
      auto* slot = scene.createObject("Slot" + std::to_string(i), barObject);
      bar->levels.emplace_back(slot);
      bar->levelFields.emplace_back(label("Number", slot));
    }
  }
  // Joins the indices of the visible slots, so "234" means that the first two are hidden.
  std::string activeSlots() const {
    std::string out;
    for (size_t i = 0; i < bar->levels.size(); ++i)
      if (bar->levels[i]->activeSelf()) out += std::to_string(i);
    return out;
  }
  std::vector<std::string> labels() const {
    std::vector<std::string> out;
    for (auto& f : bar->levelFields) out.push_back(f->text);
    return out;
  }
  LevelBar* bar;
};

// At 1000 the level stays put, yet the save still happens, so the count rises by one in every row.
TEST_F(LevelTest, AddStopsAtTheLastLevelAndAlwaysSaves) {
  const struct {
    int32_t before;
    int32_t after;
  } rows[] = {{1, 2}, {998, 999}, {999, 1000}, {1000, 1000}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.before);
    Data::gameLevel = r.before;
    const int saves = store.saveCount();
    Level::add();
    EXPECT_EQ(Level::getValue(), r.after);
    EXPECT_EQ(store.getInt(save_keys::GAME_LEVEL), r.after);
    EXPECT_TRUE(store.isCommitted(save_keys::GAME_LEVEL));
    EXPECT_EQ(store.saveCount(), saves + 1);
  }
}

TEST_F(LevelTest, AddDoesNotRedrawTheBar) {
  Data::gameLevel = 5;
  Level::refreshBar();
  Level::add();
  // The level is 6 by now; the label keeps 5 until the next refresh.
  EXPECT_EQ(labels()[2], "5");
}

TEST_F(LevelTest, LoadTakesTheStoredLevelOrZero) {
  Data::gameLevel = 9;
  Level::load();
  // With no stored value, load() replaces the 9 in memory with 0, which is below the range set()
  // allows.
  EXPECT_EQ(Data::gameLevel, 0);
  store.setInt(save_keys::GAME_LEVEL, 321);
  Level::load();
  EXPECT_EQ(Data::gameLevel, 321);
}

// The text must be a whole 32-bit integer; outer spaces and a plus sign are accepted. 2147483647
// still parses and is clamped to 1000, while 2147483648 does not fit and is ignored rather than
// clamped.
TEST_F(LevelTest, SetClampsNumbersAndIgnoresEverythingElse) {
  const struct {
    const char* text;
    int32_t level;  // 0: unchanged
  } rows[] = {
      {"0", 1},   {"-5", 1},  {"1001", 1000},    {"abc", 0},           {"99999999999", 0},
      {" 7 ", 7}, {"+3", 3},  {"1000", 1000},    {"2147483647", 1000}, {"-2147483648", 1},
      {"", 0},    {"7.0", 0}, {"2147483648", 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string("'") + r.text + "'");
    Data::gameLevel = 50;
    // Draws 50 first, so a new number in the middle label can come only from set().
    Level::refreshBar();
    const int saves = store.saveCount();
    Level::set(r.text);
    // 0 can mark an unchanged row because clamping never yields a level below 1.
    if (r.level == 0) {
      EXPECT_EQ(Data::gameLevel, 50);
      EXPECT_EQ(store.saveCount(), saves);
    } else {
      EXPECT_EQ(Data::gameLevel, r.level);
      EXPECT_EQ(store.getInt(save_keys::GAME_LEVEL), r.level);
      EXPECT_TRUE(store.isCommitted(save_keys::GAME_LEVEL));
      EXPECT_EQ(labels()[2], std::to_string(r.level)) << "the bar is redrawn";
    }
  }
}

TEST_F(LevelTest, OnSetIsSet) {
  auto* level = scene.createObject("Level")->addComponent<Level>();
  level->onSet("12");
  EXPECT_EQ(Data::gameLevel, 12);
}

// Slot i stands for level - 2 + i and is hidden when that falls outside 1 to 1000. At level 1 the
// slots stand for -1, 0, 1, 2 and 3, so the first two are hidden. Hidden slots still get their
// label text.
TEST_F(LevelTest, TheBarHidesSlotsBeyondTheEnds) {
  const struct {
    int32_t level;
    const char* active;
    std::vector<std::string> labels;
  } rows[] = {
      {1, "234", {"-1", "0", "1", "2", "3"}},
      {2, "1234", {"0", "1", "2", "3", "4"}},
      {3, "01234", {"1", "2", "3", "4", "5"}},
      {500, "01234", {"498", "499", "500", "501", "502"}},
      {999, "0123", {"997", "998", "999", "1000", "1001"}},
      {1000, "012", {"998", "999", "1000", "1001", "1002"}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.level);
    Data::gameLevel = r.level;
    Level::refreshBar();
    EXPECT_EQ(activeSlots(), r.active);
    EXPECT_EQ(labels(), r.labels);
  }
  // Slots hidden at 1000 are shown again once the level moves away from the end.
  Data::gameLevel = 3;
  bar->refresh();
  EXPECT_EQ(activeSlots(), "01234");
}

TEST_F(LevelTest, ExtraSlotsAreShownAndLeftAlone) {
  auto* extra = scene.createObject("Slot5", &bar->gameObject());
  // Starting inactive proves that refresh() switches the slot on.
  extra->setActive(false);
  bar->levels.emplace_back(extra);
  Data::gameLevel = 1000;
  bar->refresh();
  // Slots 3 and 4 would be 1001 and 1002 and are hidden. Slot 5 has no entry in levelFields, so it
  // is shown without a label and the end of the range does not apply to it.
  EXPECT_EQ(activeSlots(), "0125");
}

}  // namespace
}  // namespace nimbrel
