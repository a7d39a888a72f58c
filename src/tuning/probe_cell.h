#pragma once

#include <cstdint>

namespace nimbrel {

/// Real battles fought at one game level with the cards fixed, and what they paid.
struct ProbeCell {
  int32_t level = 1;
  int32_t shipLevel = 1;
  int32_t orbLevel = 1;
  int32_t battles = 0;
  int32_t wins = 0;
  /// Sum over the lost battles of the share of the level's enemies killed (0 to 1 each).
  double lossShares = 0.0;
  /// Sum of the battles' seconds from the play press to the collect.
  double seconds = 0.0;
  int64_t orbDamage = 0;
  int64_t totalDamage = 0;
};

}  // namespace nimbrel
