/*
 * Plays battles through BattleProbe at two extreme cells whose outcome is not in doubt, then tests
 * the cache file by itself. The cache test plays nothing: it fills the probe's grid with made-up
 * results, saves and reloads them, and tries files that must be refused.
 */
#include "tuning/battle_probe.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/temp_folder.h"

namespace nimbrel {
namespace {

TEST(BattleProbe, RealBattlesAreWonWithAStrongOrbAndLostWithTheFirstOne) {
  BattleProbe probe;
  probe.battlesPerCell = 2;
  struct Case {
    ProbeCell cell;
    int32_t wins;
  };
  for (const Case& c : {Case{{5, 5, 60}, 2}, Case{{120, 1, 1}, 0}}) {
    const ProbeCell r = probe.play(c.cell, 7);
    SCOPED_TRACE("level " + std::to_string(c.cell.level) + ", orb " +
                 std::to_string(c.cell.orbLevel));
    // Each battle starts again from the same save: the level and the cards stay put.
    EXPECT_EQ(r.level, c.cell.level);
    EXPECT_EQ(r.battles, 2);
    EXPECT_EQ(r.wins, c.wins);
    EXPECT_GT(r.seconds, 0.0);
    EXPECT_GT(r.totalDamage, 0);
    // lossShares is a sum over the battles, not a mean: two losses, each worth less than a win,
    // stay below 2.
    if (c.wins == 0) {
      EXPECT_GE(r.lossShares, 0.0);
      EXPECT_LT(r.lossShares, 2.0);
    }
  }
}

TEST(BattleProbe, TheCacheIsReadBackOnlyForTheSameProbe) {
  testing::TempFolder folder;
  const std::string file = folder.file("probe.txt");
  BattleProbe probe;
  std::vector<ProbeCell> cells = probe.grid();
  // Values vary by index so that mixed-up rows would show. Wins stay within the 3 battles, and
  // index 3 already gives a damage of 3000000021, too large for 32 signed bits.
  for (size_t i = 0; i < cells.size(); ++i) {
    cells[i].battles = 3;
    cells[i].wins = int32_t(i % 4);
    cells[i].lossShares = 0.125 * double(i % 3);
    cells[i].seconds = 61.5 + double(i);
    cells[i].orbDamage = int64_t(i) * 1000000007;
    cells[i].totalDamage = int64_t(i) * 1000000009;
  }
  ASSERT_TRUE(probe.save(file, cells));
  const auto back = probe.load(file);
  ASSERT_TRUE(back.has_value());
  ASSERT_EQ(back->size(), cells.size());
  for (size_t i = 0; i < cells.size(); ++i) {
    EXPECT_EQ((*back)[i].orbLevel, cells[i].orbLevel);
    EXPECT_EQ((*back)[i].wins, cells[i].wins);
    EXPECT_DOUBLE_EQ((*back)[i].lossShares, cells[i].lossShares);
    EXPECT_DOUBLE_EQ((*back)[i].seconds, cells[i].seconds);
    EXPECT_EQ((*back)[i].totalDamage, cells[i].totalDamage);
  }

  // A different number of battles per cell is enough to make the saved results unusable.
  BattleProbe other = probe;
  other.battlesPerCell = 5;
  EXPECT_FALSE(other.load(file).has_value());
  EXPECT_FALSE(probe.load(folder.file("missing.txt")).has_value());
  // One malformed line after good ones makes load reject the whole file instead of skipping the
  // line.
  std::ofstream(file, std::ios::app) << "1,2,oops\n";
  EXPECT_FALSE(probe.load(file).has_value());
}

}  // namespace
}  // namespace nimbrel
