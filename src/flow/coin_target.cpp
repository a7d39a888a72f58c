/*
 * Finds the world point where flying coins end, looking up the tagged counter afresh on each call.
 * Both targets are placed at z -1; without a main camera the origin is returned.
 */
#include "flow/coin_target.h"

#include "platform/scene/camera.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"

namespace nimbrel {

platform::Vec3 coinCounterTarget() {
  platform::Camera* cam = platform::Camera::main();
  if (!cam) return {};
  if (platform::GameObject* counter = cam->gameObject().scene().findWithTag(kCoinCounterTag)) {
    platform::Vec3 p = counter->position();
    return {p.x, p.y, -1.0f};
  }
  platform::Vec3 p = cam->screenToWorld(
      {float(platform::Screen::width()), float(platform::Screen::height()), -1.0f});
  return {p.x - 0.42f, p.y - 0.42f, -1.0f};
}

}  // namespace nimbrel
