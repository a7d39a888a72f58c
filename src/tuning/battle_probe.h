#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "autoplay/player_profile.h"
#include "tuning/probe_cell.h"

namespace nimbrel {

/// Plays real battles headless with the built-in player over a grid of game level x ship
/// level x orb level, each from a save with those cards and no money, so nothing is bought.
class BattleProbe {
 public:
  /// Game levels; off the multiples of 5, whose battles have one kind of enemy and are not
  /// typical of the other four levels in five.
  std::vector<int32_t> levels{1, 12, 26, 51, 101, 202, 301, 499, 751, 1000};
  /// Orb levels as a lead over the game level (never below 1).
  std::vector<int32_t> orbLeads{-90, -65, -45, -30, -15, 0, 10};
  /// Ship levels as a fraction of the game level (never below 1).
  std::vector<double> shipFractions{0.4, 0.7, 1.0};
  int32_t battlesPerCell = 3;
  /// Who plays the battles.
  const PlayerProfile* player = &PlayerProfile::EXPERT;
  uint64_t seed = 1;
  /// Called after each cell with its index and the number of cells.
  std::function<void(size_t, size_t)> onProgress;

  /// The grid's distinct cells, without results.
  std::vector<ProbeCell> grid() const;
  /// Plays every cell.
  std::vector<ProbeCell> run() const;
  /// Plays one cell.
  ProbeCell play(ProbeCell cell, uint64_t cellSeed) const;
  /// A line naming the grid, the battles per cell and the seed: a cache is good when it matches.
  std::string key() const;

  /// The cached cells of this probe, or nothing when the file is missing or for another probe.
  std::optional<std::vector<ProbeCell>> load(const std::string& path) const;
  /// Writes the cells with this probe's key; false when the file cannot be written.
  bool save(const std::string& path, const std::vector<ProbeCell>& cells) const;
};

}  // namespace nimbrel
