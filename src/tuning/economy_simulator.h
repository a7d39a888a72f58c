#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "economy/earnings_card.h"
#include "economy/hero_card.h"
#include "economy/orb_card.h"
#include "tuning/battle_model.h"
#include "tuning/simulation_settings.h"

namespace nimbrel {

/// Where a simulated player stands when the game level first reaches a milestone.
struct MilestoneRow {
  int32_t level = 0;
  bool reached = false;
  int64_t battles = 0;
  double playHours = 0.0;
  double days = 0.0;
  /// Battles per level over the last tenth of the levels before the milestone.
  double battlesPerLevel = 0.0;
  /// The orb's next level in won battles' rewards (the collect's multiple included).
  double priceToReward = 0.0;
  /// Share of the income since the previous milestone that came from time away.
  double idleShare = 0.0;
  /// What a full absence pays, over what a sitting of battles pays at this stage.
  double absenceToSitting = 0.0;
  int32_t shipLevel = 0;
  int32_t orbLevel = 0;
  int32_t incomeLevel = 0;
};

/// A whole simulated player's career.
struct SimulationResult {
  std::vector<MilestoneRow> rows;
  /// Battles played when each game level was first reached (index = level; 0 unused).
  std::vector<int64_t> battlesAtLevel;
  /// Battles won (in expectation) and seconds of play when each level was first reached.
  std::vector<double> winsAtLevel;
  std::vector<double> playSecondsAtLevel;
  int32_t levelReached = 1;
  int64_t battles = 0;
  double wins = 0.0;
  double playSeconds = 0.0;
};

/// Plays a player's days with the game's own card, reward, energy and offline-earnings rules
/// and a calibrated model of the battles. Battles are taken at their expected values: each one
/// pays its expected reward and moves the level its win chance of the way, so a run is exact
/// arithmetic and the same every time.
class EconomySimulator {
 public:
  static constexpr std::array<int32_t, 9> MILESTONES{10, 25, 50, 100, 200, 300, 500, 750, 1000};

  EconomySimulator(SimulationSettings settings, const BattleModel& model);

  /// Called now and then with the level and the battles played.
  std::function<void(int32_t, int64_t)> onProgress;

  SimulationResult run();

  /// A won battle's whole reward at that level, before the collect's multiple.
  static double winReward(int32_t level);

 private:
  struct Tally {
    int64_t battles = 0;
    double wins = 0.0;
    double playSeconds = 0.0;
    double clock = 0.0;
    double battleIncome = 0.0;
    double idleIncome = 0.0;
  };

  void playSitting();
  void playBattle();
  void comeBack(double secondsAway);
  void buy();
  bool buyIncome();
  void purchase(Card& card);
  void levelUp();
  MilestoneRow milestone() const;
  bool done() const;

  SimulationSettings settings_;
  const BattleModel& model_;
  HeroCard ship_;
  OrbCard orb_;
  EarningsCard income_;
  double money_ = 0.0;
  double energy_ = 0.0;
  int32_t level_ = 1;
  double progress_ = 0.0;
  Tally now_;
  /// The tally when each level was first reached.
  std::vector<Tally> atLevel_;
  SimulationResult result_;
};

}  // namespace nimbrel
