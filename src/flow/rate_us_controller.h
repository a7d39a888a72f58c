#pragma once

#include <string>

#include "platform/scene/component.h"

namespace nimbrel {

/// The rate-us overlay, offered on fixed game levels.
class RateUsController : public platform::Component {
 public:
  /// Layout setting: the app's store identifier.
  static constexpr const char* storeId = "game.nimbrel";
  static void tryCreate();
  void onRateClick();
  void onClose();
};

}  // namespace nimbrel
