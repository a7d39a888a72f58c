#include "economy/nearest_flooring_system.h"

#include <cmath>

#include "common/numbers.h"

namespace nimbrel {

double NearestFlooringSystem::Floor(double value) {
  if (std::fmod(value, 10.0) > 0.0) value = std::floor(value);
  if (value < 1.0) return 0.0;
  if (value < 1000.0) return value;
  // Nothing lies below infinity to round to; keep it so prices saturate instead of vanishing.
  if (std::isinf(value)) return value;
  int32_t k = toInt32Saturated(std::ceil(std::log10(value)));
  k -= k % 3 != 0 ? k % 3 : 3;
  const double p = std::pow(10.0, static_cast<double>(k - 1));
  return p * static_cast<double>(toInt32Saturated(value / p));
}

}  // namespace nimbrel
