#include "flow/rate_us_controller.h"

#include "common/resource_paths.h"
#include "economy/data.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "platform/scene/services.h"

namespace nimbrel {

// Made here rather than through App: at start-up the hub is refreshed before App exists.
void RateUsController::tryCreate() {
  if (Data::gameLevel == 4 || Data::gameLevel == 8 || Data::gameLevel == 50)
    platform::scene().instantiate(resource_paths::RATE_US);
}

void RateUsController::onRateClick() {
  if (auto* u = platform::scene().services().urlHandler)
    u->openUrl(std::string("market://details?id=") + storeId);
  onClose();
}

void RateUsController::onClose() {
  gameObject().destroy();
}

}  // namespace nimbrel
