#pragma once

#include "platform/base/math.h"
#include "platform/scene/camera.h"

namespace nimbrel {

/// An axis-aligned box given by its centre and size.
struct Bounds {
  platform::Vec3 center;
  platform::Vec3 size;

  platform::Vec3 min() const { return center - size * 0.5f; }
  platform::Vec3 max() const { return center + size * 0.5f; }
  /// Rebuilds centre and size from two corners.
  void setMinMax(const platform::Vec3& min, const platform::Vec3& max);
};

/// Camera helpers of the game's own.
class CameraExtensions {
 public:
  /// The visible rectangle of an orthographic camera, centred on it, with zero depth.
  static Bounds OrthographicBounds(const platform::Camera& camera);
};

}  // namespace nimbrel
