#include "tuning/player_bands.h"

#include <gtest/gtest.h>

#include <string>

#include "economy/level.h"

namespace nimbrel {
namespace {

// A career that wins every battle up to level 10, then one in two up to 25, then one battle in
// forty from there until the run stops at level 30 after 400 battles, a minute each.
SimulationResult career() {
  SimulationResult r;
  r.battlesAtLevel.assign(Level::MAX_LEVEL + 1, 0);
  r.winsAtLevel.assign(Level::MAX_LEVEL + 1, 0.0);
  r.playSecondsAtLevel.assign(Level::MAX_LEVEL + 1, 0.0);
  int64_t battles = 0;
  double wins = 0.0;
  for (int32_t level = 2; level <= 30; ++level) {
    const int64_t cost = level <= 10 ? 1 : level <= 25 ? 2 : 40;
    battles += cost;
    wins += 1.0;
    r.battlesAtLevel[size_t(level)] = battles;
    r.winsAtLevel[size_t(level)] = wins;
    r.playSecondsAtLevel[size_t(level)] = 60.0 * double(battles);
  }
  r.levelReached = 30;
  r.battles = 400;
  r.wins = wins;
  r.playSeconds = 60.0 * 400.0;
  return r;
}

TEST(PlayerBands, EachBandHasItsWinShareAndPaceAndAStallIsAWall) {
  const std::vector<BandRow> bands = PlayerBands::of(career(), 25);
  ASSERT_EQ(bands.size(), EconomySimulator::MILESTONES.size());
  // 1-9: nine wins in nine battles.
  EXPECT_TRUE(bands[0].crossed);
  EXPECT_DOUBLE_EQ(bands[0].winShare, 1.0);
  EXPECT_DOUBLE_EQ(bands[0].battlesPerLevel, 1.0);
  EXPECT_DOUBLE_EQ(bands[0].playHours, 9.0 / 60.0);
  EXPECT_FALSE(bands[0].wall);
  // 10-24: from reaching 10 to reaching 25, fifteen levels of two battles each.
  EXPECT_DOUBLE_EQ(bands[1].battlesPerLevel, 2.0);
  EXPECT_DOUBLE_EQ(bands[1].winShare, 0.5);
  EXPECT_FALSE(bands[1].wall) << "slow, but through within a sitting";
  // 25-49: entered, never left; five levels in the 400 - 39 battles since.
  EXPECT_TRUE(bands[2].entered);
  EXPECT_FALSE(bands[2].crossed);
  EXPECT_DOUBLE_EQ(bands[2].battlesPerLevel, 361.0 / 5.0);
  EXPECT_NEAR(bands[2].winShare, 5.0 / 361.0, 1e-12);
  EXPECT_TRUE(bands[2].wall);
  EXPECT_FALSE(bands[3].entered);

  const std::string table = PlayerBands::markdown({"casual", "expert"}, {bands, bands});
  EXPECT_NE(table.find("| 1-9 | 100 % | 1.00 | 0.15 | 100 % | 1.00 | 0.15 |"), std::string::npos)
      << table;
  EXPECT_NE(table.find("| 25-49 | 1 % (wall) | 72.20 (stuck) |"), std::string::npos) << table;
  EXPECT_NE(table.find("| 50-99 | not reached | | | not reached | | |"), std::string::npos)
      << table;
}

TEST(PlayerBands, AWallNeedsBothFewWinsAndMoreBattlesALevelThanASitting) {
  SimulationResult r = career();
  EXPECT_TRUE(PlayerBands::of(r, 25)[2].wall);
  EXPECT_FALSE(PlayerBands::of(r, 100)[2].wall) << "a long sitting buys its way through";
}

}  // namespace
}  // namespace nimbrel
