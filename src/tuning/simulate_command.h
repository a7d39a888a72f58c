#pragma once

#include <cstdint>
#include <vector>

#include "tuning/economy_simulator.h"
#include "tuning/simulation_settings.h"

namespace nimbrel {

/// Levels reached after so many battles: by the real game and by the model.
struct CalibrationPoint {
  int64_t battles = 0;
  int32_t realLevel = 0;
  int32_t modelLevel = 0;
};

/// The highest level a run had reached once it had played that many battles.
int32_t levelAfter(const SimulationResult& result, int64_t battles);

/// Runs --simulate: probes or reads the probe cache, calibrates, simulates, writes the CSV and
/// the chart, and optionally checks the model against whole autoplayed runs. Progress goes to
/// stderr, the table to stdout. Returns the exit code.
int runSimulate(const SimulateRequest& request);

}  // namespace nimbrel
