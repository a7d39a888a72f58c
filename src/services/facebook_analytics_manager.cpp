#include "services/facebook_analytics_manager.h"

#include "platform/base/device_services.h"
#include "platform/scene/scene.h"
#include "platform/scene/services.h"

namespace nimbrel {

void FacebookAnalyticsManager::awake() {
  // Only a phone that caps its frames below its display's rate asks for 60; a desktop window
  // paces at 60 by itself and never takes this branch.
  if (platform::scene().services().runtimePlatform == platform::RuntimePlatform::IPhone)
    platform::scene().targetFrameRate = 60;
  if (auto* sdk = platform::scene().services().appEvents) {
    // Initialisation may finish after this component is gone, so the callback tests the Ref first.
    platform::Ref<FacebookAnalyticsManager> self(this);
    sdk->init([self] {
      if (self) self->onInitComplete();
    });
  }
}

void FacebookAnalyticsManager::onInitComplete() {
  auto* sdk = platform::scene().services().appEvents;
  if (sdk && sdk->isInitialized()) sdk->logAppActivation();
}

void FacebookAnalyticsManager::onApplicationPause(bool paused) {
  if (paused) {
    wasPaused_ = true;
    return;
  }
  if (!wasPaused_) return;
  wasPaused_ = false;
  auto* sdk = platform::scene().services().appEvents;
  if (sdk && sdk->isInitialized()) sdk->logAppActivation();
}

}  // namespace nimbrel
