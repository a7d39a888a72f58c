#pragma once

#include <string>
#include <vector>

#include "platform/base/image.h"
#include "tuning/economy_simulator.h"

namespace nimbrel {

/// The simulator's runs as a picture: battles played by game level (log scale, left) and
/// battles per level (right), one line per run.
class SimulationChart {
 public:
  struct Series {
    std::string name;
    platform::Color color;
    const SimulationResult* result = nullptr;
  };

  static constexpr int WIDTH = 1400;
  static constexpr int HEIGHT = 760;

  /// The plot area's pixels: axes, grid and lines, without the text.
  static platform::Image plot(const std::vector<Series>& series);
  /// Draws the chart with its labels through the engine's renderer and saves it as PNG;
  /// false when it cannot be written.
  static bool save(const std::string& path, const std::vector<Series>& series);
};

}  // namespace nimbrel
