#pragma once

#include <string>
#include <vector>

#include "tuning/economy_simulator.h"

namespace nimbrel {

/// The simulator's milestone table as CSV and as aligned text.
class SimulationReport {
 public:
  /// The header row, the level first.
  static std::string header();
  /// One milestone; a milestone not reached keeps its level and leaves the other fields empty.
  static std::string row(const MilestoneRow& r);
  /// Header and rows, each line ended.
  static std::string csv(const std::vector<MilestoneRow>& rows);
  /// The same table in columns, for the terminal and the README.
  static std::string markdown(const std::vector<MilestoneRow>& rows);
  /// Writes csv(rows); false when the file cannot be written.
  static bool writeCsv(const std::string& path, const std::vector<MilestoneRow>& rows);
};

}  // namespace nimbrel
