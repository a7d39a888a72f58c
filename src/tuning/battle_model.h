#pragma once

#include <cstdint>
#include <vector>

#include "tuning/probe_cell.h"

namespace nimbrel {

/// Win chance, pay and length of a battle, calibrated from real battles. At each probed game
/// level the chance is logistic in the orb's lead in levels and in the log of the ship's hit
/// points over those of a ship at the game level; between probed levels the fits are
/// interpolated, beyond them the nearest one holds.
class BattleModel {
 public:
  /// The fit at one game level.
  struct LevelFit {
    int32_t level = 1;
    double bias = 0.0;
    double perOrbLevel = 0.0;
    double perShipLog = 0.0;
    /// Share of the reward a lost battle pays.
    double lossShare = 0.5;
    double seconds = 60.0;
  };

  /// fits: sorted by level, at least one. orbShare: the orb's share of the damage dealt.
  BattleModel(std::vector<LevelFit> fits, double orbShare);
  /// Fits the model to probe results (at least one cell).
  static BattleModel calibrate(const std::vector<ProbeCell>& cells);

  double winChance(int32_t level, int32_t shipLevel, int32_t orbLevel) const;
  /// The expected share of a full win's reward a battle pays.
  double rewardShare(int32_t level, int32_t shipLevel, int32_t orbLevel) const;
  /// Seconds from the play press to the collect.
  double battleSeconds(int32_t level) const;
  double orbShare() const { return orbShare_; }
  const std::vector<LevelFit>& fits() const { return fits_; }

  /// The regressor of the ship: log of its hit points over a ship at the game level's.
  static double shipLog(int32_t level, int32_t shipLevel);

 private:
  LevelFit at(int32_t level) const;
  std::vector<LevelFit> fits_;
  double orbShare_;
};

}  // namespace nimbrel
