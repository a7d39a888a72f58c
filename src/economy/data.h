#pragma once

#include <cstdint>

#include "platform/base/static_reset.h"

namespace nimbrel {

/// The global values several subsystems share while the game runs.
class Data {
 public:
  inline static bool isGame = false;
  inline static int64_t money = 0;
  inline static int32_t energy = 0;
  inline static int32_t gameLevel = 0;
  inline static int64_t orbDamage = 0;

  /// Puts every value back to its state at application start.
  static void resetStatics() {
    isGame = false;
    money = 0;
    energy = 0;
    gameLevel = 0;
    orbDamage = 0;
  }
  inline static const platform::StaticReset staticReset_{&resetStatics};
};

}  // namespace nimbrel
