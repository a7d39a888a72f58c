#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace nimbrel {

/// Truncates toward zero into int64, saturating at the ends of the range; NaN gives 0.
/// A plain cast of an out-of-range double is undefined behaviour.
inline int64_t toInt64Saturated(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
  if (v <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(v);
}

/// Truncates toward zero into int32, saturating at the ends of the range; NaN gives 0.
inline int32_t toInt32Saturated(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

}  // namespace nimbrel
