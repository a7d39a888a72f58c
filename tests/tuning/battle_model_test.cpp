/*
 * Checks BattleModel from two sides: calibrated from probe cells whose odds are known in advance,
 * and built directly from fits that can be interpolated by hand. For the first, cellsFrom turns a
 * chosen logistic into win counts and calibrate has to recover its slope and its point of even
 * odds.
 */
#include "tuning/battle_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace nimbrel {
namespace {

double sigmoid(double x) {
  return 1.0 / (1.0 + std::exp(-x));
}

// Cells at one level with the ship at the game level, whose wins follow a known logistic.
std::vector<ProbeCell> cellsFrom(int32_t level, double bias, double slope) {
  std::vector<ProbeCell> cells;
  for (int32_t lead = -80; lead <= 20; lead += 5) {
    ProbeCell c;
    c.level = level;
    c.shipLevel = level;
    c.orbLevel = level + lead;
    c.battles = 1000;
    // Expected wins are rounded, not drawn at random, so the data has no noise: bias 3 and slope
    // 0.1 at lead -30 give 500 wins in 1000.
    c.wins = int32_t(std::lround(1000 * sigmoid(bias + slope * lead)));
    cells.push_back(c);
  }
  return cells;
}

TEST(BattleModel, CalibrationFindsTheOrbLeadOfEvenOdds) {
  struct Case {
    double bias;
    double slope;
  };
  for (const Case& c : {Case{3.0, 0.1}, Case{-2.0, 0.3}, Case{5.0, 0.08}}) {
    const BattleModel m = BattleModel::calibrate(cellsFrom(200, c.bias, c.slope));
    // The logistic is one half where bias + slope * lead is 0, here at leads -30, about 6.7 and
    // -62.5, all inside the probed range. Rounding to a whole level moves the chance slightly,
    // which the tolerance of 0.05 absorbs.
    const double even = -c.bias / c.slope;
    SCOPED_TRACE("even odds at lead " + std::to_string(even));
    EXPECT_NEAR(m.winChance(200, 200, 200 + int32_t(std::lround(even))), 0.5, 0.05);
    EXPECT_NEAR(m.fits().front().perOrbLevel, c.slope, 0.1 * c.slope);
  }
}

TEST(BattleModel, AStrongerShipWinsMoreWhenTheCellsSaySo) {
  // Half the cells with a ship at 40 % of the game level win a quarter as often in odds.
  std::vector<ProbeCell> cells = cellsFrom(300, 1.0, 0.1);
  // Taking log 4 off the bias divides the odds by four. Only shipLevel is then changed, so both
  // halves have the same orb leads and the ship alone explains the difference.
  for (ProbeCell c : cellsFrom(300, 1.0 - std::log(4.0), 0.1)) {
    c.shipLevel = 120;
    cells.push_back(c);
  }
  const BattleModel m = BattleModel::calibrate(cells);
  EXPECT_GT(m.fits().front().perShipLog, 0.5);
  EXPECT_GT(m.winChance(300, 300, 290), m.winChance(300, 120, 290));
}

TEST(BattleModel, WhenEveryBattleIsWonMoreOrbNeverLowersTheChance) {
  std::vector<ProbeCell> cells;
  // With no lost battle, the cells give no sign of which way the odds move, yet neither slope may
  // turn negative.
  for (int32_t orb : {1, 5, 15}) cells.push_back({10, 4, orb, 3, 3, 0.0, 30.0, 0, 0});
  for (int32_t orb : {1, 5, 15}) cells.push_back({10, 10, orb, 3, 3, 0.0, 30.0, 0, 0});
  const BattleModel m = BattleModel::calibrate(cells);
  EXPECT_GE(m.fits().front().perOrbLevel, 0.0);
  EXPECT_GE(m.fits().front().perShipLog, 0.0);
  EXPECT_GE(m.winChance(10, 10, 60), m.winChance(10, 10, 1));
  EXPECT_GT(m.winChance(10, 10, 5), 0.8);
}

TEST(BattleModel, FitsAreInterpolatedBetweenProbedLevelsAndHeldBeyondThem) {
  const BattleModel m({{100, -1.0, 0.0, 0.0, 0.2, 40.0}, {300, 3.0, 0.0, 0.0, 0.6, 80.0}}, 0.9);
  struct Case {
    int32_t level;
    double bias;
    double seconds;
  };
  // Level 200 is halfway: bias -1 + 0.5 * 4 = 1 and 40 + 0.5 * 40 = 60 seconds. Levels 1 and 1000
  // take the values of the nearest fit.
  for (const Case& c : {Case{1, -1.0, 40.0}, Case{100, -1.0, 40.0}, Case{200, 1.0, 60.0},
                        Case{250, 2.0, 70.0}, Case{1000, 3.0, 80.0}}) {
    EXPECT_NEAR(m.winChance(c.level, c.level, c.level), sigmoid(c.bias), 1e-12) << c.level;
    EXPECT_NEAR(m.battleSeconds(c.level), c.seconds, 1e-12) << c.level;
  }
  // Halfway from 0.2 to 0.6, a lost battle at level 200 pays 0.4 of a win.
  const double p = sigmoid(1.0);
  // A win counts as 1, so the result is about 0.731 + 0.269 * 0.4 = 0.839.
  EXPECT_NEAR(m.rewardShare(200, 200, 200), p + (1.0 - p) * 0.4, 1e-12);
}

TEST(BattleModel, LossSharesSecondsAndOrbShareAreAveragedOverTheBattles) {
  std::vector<ProbeCell> cells{
      {50, 50, 40, 4, 2, 0.3 + 0.5, 200.0, 900, 1000},
      {50, 50, 20, 2, 0, 0.1 + 0.3, 40.0, 2700, 3000},
  };
  const BattleModel m = BattleModel::calibrate(cells);
  // Loss shares are divided by the 4 lost battles, giving 0.3, but seconds by all 6, giving 40.
  EXPECT_NEAR(m.fits().front().lossShare, (0.8 + 0.4) / 4.0, 1e-12);
  EXPECT_NEAR(m.battleSeconds(50), 240.0 / 6.0, 1e-12);
  EXPECT_NEAR(m.orbShare(), 3600.0 / 4000.0, 1e-12);
}

}  // namespace
}  // namespace nimbrel
