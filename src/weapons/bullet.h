#pragma once

#include <cstdint>

#include "platform/base/math.h"
#include "platform/scene/component.h"

namespace nimbrel {

/// A pooled bullet: flies straight on game time and returns to its pool (deactivates) once it
/// has left the camera's view. Whoever it hits reads its damage and deactivates it.
class Bullet : public platform::Component {
 public:
  platform::Vec3 direction;
  int64_t damage = 0;
  float speed = 0.0f;

  /// Call after activating the bullet.
  void setProps(platform::Vec3 direction, float speed, int64_t damage);
  int64_t getDamage() const { return damage; }

  void update() override;

 private:
  bool outsideView() const;
};

}  // namespace nimbrel
