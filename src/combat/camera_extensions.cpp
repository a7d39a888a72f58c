/*
 * Works out the box an orthographic camera shows, and rebuilds a box from two corners.
 */
#include "combat/camera_extensions.h"

#include <algorithm>

#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"

namespace nimbrel {

using platform::Vec3;

void Bounds::setMinMax(const Vec3& min, const Vec3& max) {
  size = max - min;
  center = min + size * 0.5f;
}

Bounds CameraExtensions::OrthographicBounds(const platform::Camera& camera) {
  // The size is half the visible height: 5 on a 1920 by 1080 screen gives height 10, width about
  // 17.8.
  const float cameraHeight = camera.orthographicSize * 2.0f;
  const float width = cameraHeight * float(platform::Screen::width()) /
                      float(std::max(1, platform::Screen::height()));
  return Bounds{camera.gameObject().position(), Vec3{width, cameraHeight, 0.0f}};
}

}  // namespace nimbrel
