#pragma once

#include "battle/entity.h"
#include "battle/strategies.h"
#include "platform/base/math.h"
#include "platform/scene/component.h"
#include "platform/scene/object.h"

namespace nimbrel {

/// The hero's movement: a smooth lean toward the target that never leaves the disc of
/// `radius` around `anchor`. Add it after the Entity component of the same object.
class HeroMove : public platform::Component, public IMovable {
 public:
  platform::Vec3 anchor{0.0f, -2.0f, -0.5f};
  float radius = 0.5f;
  platform::Vec3 yVelocity;
  float smoothTime = 0.25f;

  platform::Component* strategyComponent() override { return this; }
  void move() override;

  void awake() override;

 private:
  platform::Ref<Entity> entity;
};

}  // namespace nimbrel
