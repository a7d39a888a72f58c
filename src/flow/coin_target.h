#pragma once

#include "platform/base/math.h"

namespace nimbrel {

/// The tag of the object that sits over the hub's money counter.
inline constexpr const char* kCoinCounterTag = "coin-counter";

/// Where the overlays' coins fly: the hub's money counter, or without one just inside the
/// top-right corner of the screen.
platform::Vec3 coinCounterTarget();

}  // namespace nimbrel
