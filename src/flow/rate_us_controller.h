#pragma once

#include <optional>
#include <string>

#include "platform/scene/component.h"

namespace nimbrel {

/// The rate-us overlay, offered on fixed game levels.
class RateUsController : public platform::Component {
 public:
  /// Layout setting: the app's store identifier.
  static constexpr const char* storeId = "game.nimbrel";
  /// The game's component id in the desktop's software centre (its AppStream id).
  static constexpr const char* softwareCentreId = "game.nimbrel.Nimbrel";
  /// The page the offer opens: the store's where the system has a program for its links, else
  /// the game's page in the software centre; nothing when neither opens, and then the offer is
  /// not made.
  static std::optional<std::string> rateLink();
  static void tryCreate();
  void onRateClick();
  void onClose();
};

}  // namespace nimbrel
