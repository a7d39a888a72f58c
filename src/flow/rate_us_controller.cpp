#include "flow/rate_us_controller.h"

#include "common/resource_paths.h"
#include "economy/data.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "platform/scene/services.h"

namespace nimbrel {

std::optional<std::string> RateUsController::rateLink() {
  platform::UrlHandler* u = platform::scene().services().urlHandler;
  if (!u) return std::nullopt;
  if (u->canOpen("market")) return std::string("market://details?id=") + storeId;
  // A desktop has no phone store, but its software centre shows the game's page and reviews.
  if (u->canOpen("appstream")) return std::string("appstream://") + softwareCentreId;
  return std::nullopt;
}

// Made here rather than through App: at start-up the hub is refreshed before App exists.
void RateUsController::tryCreate() {
  if (Data::gameLevel != 4 && Data::gameLevel != 8 && Data::gameLevel != 50) return;
  if (rateLink()) platform::scene().instantiate(resource_paths::RATE_US);
}

void RateUsController::onRateClick() {
  if (std::optional<std::string> link = rateLink())
    platform::scene().services().urlHandler->openUrl(*link);
  onClose();
}

void RateUsController::onClose() {
  gameObject().destroy();
}

}  // namespace nimbrel
