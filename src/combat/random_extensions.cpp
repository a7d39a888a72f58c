/*
 * Maps a unit draw onto a range: 0.5 between 1.0 and 1.05 gives 1.025.
 */
#include "combat/random_extensions.h"

namespace nimbrel {

double RandomExtensions::Range(platform::DoubleRandom& random, double minValue, double maxValue) {
  return minValue + (maxValue - minValue) * random.nextDouble();
}

}  // namespace nimbrel
