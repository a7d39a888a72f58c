#pragma once

#include <cstdint>
#include <optional>

namespace nimbrel {

/// The absence clock: seconds since the application last lost focus.
class TimeSystem {
 public:
  /// Call when the application loses focus: keeps the current UTC time and saves the store.
  static void setAbsencePoint();
  /// Whole seconds since the last absence point (negative if the clock went back); 0 when none
  /// was ever kept; empty when the kept point cannot be read, and then nothing should change.
  static std::optional<int32_t> getAbsenceTime();
};

}  // namespace nimbrel
