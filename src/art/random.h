#pragma once

#include <cstdint>

namespace nimbrel::content {

/// A small seeded generator so that every picture and sound comes out the same on every run.
class Dice {
 public:
  explicit Dice(uint32_t seed) : state_(seed * 2654435761u + 0x9e3779b9u) {
    if (state_ == 0) state_ = 1;
    next();
  }
  uint32_t next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  /// Uniform in [0, 1).
  float unit() { return float(next() >> 8) * (1.0f / 16777216.0f); }
  /// Uniform in [lo, hi).
  float range(float lo, float hi) { return lo + (hi - lo) * unit(); }

 private:
  uint32_t state_;
};

}  // namespace nimbrel::content
