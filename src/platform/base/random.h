#pragma once

#include <cstdint>

namespace nimbrel::platform {

/// The engine's random source (xoshiro128**), seedable for reproducible runs.
class Random {
 public:
  explicit Random(uint64_t seed = 0x6e696d6272656cULL) { setSeed(seed); }
  void setSeed(uint64_t seed);
  uint32_t nextUInt();
  /// A float in [0, 1], both ends included.
  float value();
  /// A float in [min, max], both ends included.
  float range(float min, float max);
  /// An integer in [min, max), the upper end excluded; min when max <= min.
  int32_t range(int32_t min, int32_t max);

 private:
  uint32_t s_[4];
};

/// A general-purpose generator of doubles in [0, 1).
class DoubleRandom {
 public:
  explicit DoubleRandom(uint64_t seed);
  double nextDouble();

 private:
  uint64_t state_;
};

}  // namespace nimbrel::platform
