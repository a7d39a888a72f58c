#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tuning/economy_simulator.h"

namespace nimbrel {

/// One player's pace through one band of levels.
struct BandRow {
  int32_t from = 1;  // the band's first level
  int32_t to = 1;    // the level that ends it (the next band's first)
  /// False when the player never reached the band's first level.
  bool entered = false;
  /// False when the run ended inside the band.
  bool crossed = false;
  double winShare = 0.0;
  double battlesPerLevel = 0.0;
  double playHours = 0.0;
  /// Fewer than half the battles won, and a level costs more battles than a sitting has:
  /// the player cannot buy its way through within a sitting.
  bool wall = false;
};

/// Win rate and pace by band of levels, the bands ending at the simulator's milestones, for
/// comparing players side by side.
class PlayerBands {
 public:
  /// The bands of one simulated career; battlesPerSitting decides what is a wall.
  static std::vector<BandRow> of(const SimulationResult& result, int32_t battlesPerSitting);
  /// One table: a row per band, three columns per player.
  static std::string markdown(const std::vector<std::string>& players,
                              const std::vector<std::vector<BandRow>>& bands);
};

}  // namespace nimbrel
