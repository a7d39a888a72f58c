#pragma once

#include "platform/math.h"

namespace nimbrel {

/// Where the overlays' coins fly: just inside the top-right corner of the screen.
platform::Vec3 coinCounterTarget();

}  // namespace nimbrel
