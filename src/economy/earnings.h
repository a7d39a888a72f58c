#pragma once

#include <cstdint>
#include <functional>

#include "platform/base/static_reset.h"
#include "platform/scene/component.h"

namespace nimbrel {

/// Offline earnings: each whole minute away (past the first, up to three hours) earns the
/// earnings card's value into a suspended sum that the earnings overlay pays out.
class Earnings : public platform::Component {
 public:
  static constexpr int32_t MIN_ABSENCE = 60;
  static constexpr int32_t MAX_ABSENCE = 10800;

  /// The sum not yet collected; read again from the store while the held value is 0 or less.
  static int64_t suspended();
  /// Holds the sum and saves it at once.
  static void suspended(int64_t v);
  static void resetStatics();
  inline static const platform::StaticReset staticReset_{&resetStatics};

  /// For the earnings card's upgrade event: the upgrade sounds.
  void upgrade();

  /// Adds the earnings of seconds away to the suspended sum and tells `credited`.
  static void creditAbsence(int32_t absence);
  /// Told of each credit for time away, with the sum now suspended: the hub offers it.
  inline static std::function<void(int64_t)> credited;

 private:
  inline static int64_t suspended_ = 0;
};

}  // namespace nimbrel
