#include "tuning/economy_simulator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tuning/simulate_command.h"

namespace nimbrel {
namespace {

// Every battle has the same odds: the bias alone sets them (0 gives even odds, 60 a sure win).
BattleModel fixedOdds(double bias, double lossShare = 0.5, double seconds = 55.0) {
  return BattleModel({{1, bias, 0.0, 0.0, lossShare, seconds}}, 0.9);
}

// Prices no player can pay: the cards stay at level 1 and every coin stays in the bank.
SimulationSettings unaffordable() {
  SimulationSettings s;
  s.shipPrice = s.orbPrice = s.incomePrice = 2.0;
  return s;
}

const MilestoneRow& rowAt(const SimulationResult& r, int32_t level) {
  for (const MilestoneRow& row : r.rows)
    if (row.level == level) return row;
  throw std::logic_error("no such milestone");
}

TEST(EconomySimulator, WinRewardIsTheLevelsTotalSplitAmongItsEnemiesWithTheMeanJitter) {
  // total = trunc((1.08560784^((L+199)*0.3) + 100) * 1.05), split among L+14 enemies (150 at
  // most) with an integer division, plus the jitter's mean of half a coin each.
  struct Case {
    int32_t level;
    double reward;
  };
  for (const Case& c : {Case{1, 15 * (250 / 15 + 0.5)}, Case{9, 23 * (281 / 23 + 0.5)},
                        Case{10, 24 * (286 / 24 + 0.5)}, Case{50, 64 * (590 / 64 + 0.5)}})
    EXPECT_DOUBLE_EQ(EconomySimulator::winReward(c.level), c.reward) << "level " << c.level;
}

TEST(EconomySimulator, BattlesToEachMilestoneFollowTheWinChance) {
  struct Case {
    double bias;
    int64_t battlesPerLevel;
  };
  for (const Case& c : {Case{60.0, 1}, Case{0.0, 2}}) {
    SimulationSettings s;
    s.battlesPerSitting = 100000;
    const SimulationResult r = EconomySimulator(s, fixedOdds(c.bias)).run();
    ASSERT_EQ(r.rows.size(), EconomySimulator::MILESTONES.size());
    for (const MilestoneRow& row : r.rows) {
      SCOPED_TRACE("bias " + std::to_string(c.bias) + ", level " + std::to_string(row.level));
      EXPECT_TRUE(row.reached);
      EXPECT_EQ(row.battles, c.battlesPerLevel * (row.level - 1));
      EXPECT_DOUBLE_EQ(row.battlesPerLevel, double(c.battlesPerLevel));
    }
  }
}

TEST(EconomySimulator, APlayerWhoNeverWinsReachesNoMilestoneAndStopsAtTheBattleLimit) {
  SimulationSettings s;
  s.maxBattles = 500;
  const SimulationResult r = EconomySimulator(s, fixedOdds(-60.0)).run();
  EXPECT_EQ(r.battles, 500);
  EXPECT_EQ(r.levelReached, 1);
  ASSERT_EQ(r.rows.size(), EconomySimulator::MILESTONES.size());
  for (const MilestoneRow& row : r.rows) EXPECT_FALSE(row.reached) << row.level;
}

TEST(EconomySimulator, SittingsFallOnTheirDaysAndOnlyBattlesCountAsPlayTime) {
  // One 60-second battle a sitting, two sittings a day 3 hours apart: battles 9 and 10 fall on
  // the fifth day; level 10 comes with the ninth battle, 60 s into day 5.
  SimulationSettings s;
  s.battlesPerSitting = 1;
  s.sittingsPerDay = 2;
  s.hoursAway = 3.0;
  const SimulationResult r = EconomySimulator(s, fixedOdds(60.0)).run();
  const MilestoneRow& ten = rowAt(r, 10);
  EXPECT_EQ(ten.battles, 9);
  EXPECT_NEAR(ten.days, 4.0 + 60.0 / 86400.0, 1e-9);
  EXPECT_NEAR(ten.playHours, 9 * 60.0 / 3600.0, 1e-9);
}

TEST(EconomySimulator, OutOfEnergyThePlayerWaitsForTwoUnitsBeforeTheNextBattle) {
  // 100 energy, 2 a battle, one unit back every 120 s: after n one-minute battles 100 - 1.5 n
  // are left, so 66 battles run back to back; the 67th waits 120 s and every later one 180 s.
  SimulationSettings s;
  s.battlesPerSitting = 100000;
  const SimulationResult r = EconomySimulator(s, fixedOdds(60.0)).run();
  struct Case {
    int32_t level;
    double seconds;
  };
  for (const Case& c : {Case{50, 49 * 60.0}, Case{100, 99 * 60.0 + 120.0 + 32 * 180.0}}) {
    const MilestoneRow& row = rowAt(r, c.level);
    EXPECT_NEAR(row.days * 86400.0, c.seconds, 1e-6) << "level " << c.level;
    EXPECT_NEAR(row.playHours, (c.level - 1) / 60.0, 1e-9) << "level " << c.level;
  }
}

TEST(EconomySimulator, AbsencesPayTheIncomeCardForEachWholeMinuteUpToThreeHours) {
  // Two one-battle sittings a day, always won, the income card at 18 a minute (never bought),
  // the absence's collect doubled. Up to level 10 the player fights nine battles at levels 1 to
  // 9, paying 7177.5 with the battle's triple collect, and comes back eight times.
  struct Case {
    double hoursAway;
    double idle;
  };
  const double battles = 7177.5;
  for (const Case& c : {
           Case{3.0, 8 * 18 * 180 * 2.0},                      // every absence pays three hours
           Case{0.5, 4 * 18 * 30 * 2.0 + 4 * 18 * 180 * 2.0},  // half-hour gaps, whole nights
           Case{0.01, 4 * 18 * 180 * 2.0},  // 36 s gaps pay nothing, nights pay 3 hours
       }) {
    SimulationSettings s = unaffordable();
    s.buying = BuyingRule::Battle;
    s.battlesPerSitting = 1;
    s.sittingsPerDay = 2;
    s.hoursAway = c.hoursAway;
    const SimulationResult r = EconomySimulator(s, fixedOdds(60.0)).run();
    EXPECT_NEAR(rowAt(r, 10).idleShare, c.idle / (c.idle + battles), 1e-12)
        << c.hoursAway << " hours away";
  }
}

TEST(EconomySimulator, MilestoneRatiosCompareTheNextOrbLevelAndAnAbsenceWithBattleIncome) {
  // Even odds, a lost battle paying 40 %: a battle at level 9 pays 862.5 * 0.7 on average.
  // An absence pays 18 * 180 * 2 = 6480; the orb's next level costs 1.4e18 at coefficient 2
  // (floored to a tenth of its letter unit), against a won battle's 828 at level 10.
  SimulationSettings s = unaffordable();
  s.battlesPerSitting = 4;
  const SimulationResult r = EconomySimulator(s, fixedOdds(0.0, 0.4)).run();
  const MilestoneRow& ten = rowAt(r, 10);
  EXPECT_NEAR(ten.absenceToSitting, 6480.0 / (4 * 862.5 * 0.7), 1e-9);
  EXPECT_NEAR(ten.priceToReward, 1.4e18 / 828.0, 1e3);
  EXPECT_EQ(ten.orbLevel, 1);
  EXPECT_EQ(ten.shipLevel, 1);
  EXPECT_EQ(ten.incomeLevel, 1);
}

TEST(EconomySimulator, TheIncomeRuleKeepsIncomeNoDearerThanTheOrbAndTheBattleRuleNeverBuysIt) {
  // With the same price coefficient the two cards cost the same at the same level, so a card
  // bought whenever it costs no more than the orb stays at the orb's level or one above.
  for (BuyingRule rule : {BuyingRule::Battle, BuyingRule::Income}) {
    SimulationSettings s;
    s.buying = rule;
    s.incomePrice = s.orbPrice;
    const SimulationResult r = EconomySimulator(s, fixedOdds(60.0)).run();
    EXPECT_GT(rowAt(r, 100).orbLevel, 50);
    for (const MilestoneRow& row : r.rows) {
      SCOPED_TRACE("level " + std::to_string(row.level));
      if (rule == BuyingRule::Battle)
        EXPECT_EQ(row.incomeLevel, 1);
      else
        EXPECT_TRUE(row.incomeLevel == row.orbLevel || row.incomeLevel == row.orbLevel + 1)
            << "income " << row.incomeLevel << ", orb " << row.orbLevel;
    }
  }
}

TEST(EconomySimulator, TheCheapestRuleKeepsTheThreeCardsTogetherWhenTheirPricesAreAlike) {
  // With one price coefficient for all three, the cheapest card is nearly always the one lowest
  // in level (the prices follow one formula; its rounding makes some neighbours cost the same).
  SimulationSettings s;
  s.buying = BuyingRule::Cheapest;
  s.shipPrice = s.incomePrice = s.orbPrice;
  const SimulationResult r = EconomySimulator(s, fixedOdds(60.0)).run();
  EXPECT_GT(rowAt(r, 100).incomeLevel, 1) << "income is bought too";
  for (const MilestoneRow& row : r.rows) {
    if (!row.reached) continue;
    SCOPED_TRACE("level " + std::to_string(row.level));
    const int32_t low = std::min({row.shipLevel, row.orbLevel, row.incomeLevel});
    const int32_t high = std::max({row.shipLevel, row.orbLevel, row.incomeLevel});
    EXPECT_LE(high - low, 3);
  }
}

TEST(EconomySimulator, LevelAfterReadsTheLastLevelReachedWithinTheBattles) {
  SimulationResult r;
  r.battlesAtLevel = {0, 0, 2, 3, 7, 9};
  r.levelReached = 5;
  struct Case {
    int64_t battles;
    int32_t level;
  };
  for (const Case& c : {Case{0, 1}, Case{2, 2}, Case{6, 3}, Case{7, 4}, Case{100, 5}})
    EXPECT_EQ(levelAfter(r, c.battles), c.level) << c.battles << " battles";
}

}  // namespace
}  // namespace nimbrel
