#pragma once

#include "platform/base/clock.h"
#include "platform/scene/scene.h"
#include "platform/store/settings_store.h"

namespace nimbrel::platform {

/// Shortcuts to the current scene and its services, for game code.
inline Scene& scene() {
  return *Scene::current();
}
inline SettingsStore& store() {
  return *Scene::current()->services().store;
}
inline const Clock& clock() {
  return *Scene::current()->services().clock;
}
inline Random& random() {
  return Scene::current()->random();
}
inline Haptics* haptics() {
  return Scene::current()->services().haptics;
}

}  // namespace nimbrel::platform
