#pragma once

#include "platform/base/random.h"

namespace nimbrel {

/// Helpers on the general-purpose generator.
class RandomExtensions {
 public:
  /// A double in [minValue, maxValue) drawn from random.
  static double Range(platform::DoubleRandom& random, double minValue, double maxValue);
};

}  // namespace nimbrel
