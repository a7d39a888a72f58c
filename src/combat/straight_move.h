#pragma once

#include "battle/entity.h"
#include "battle/strategies.h"
#include "platform/scene/component.h"
#include "platform/scene/object.h"

namespace nimbrel {

/// Every enemy's movement: straight at the target until `range`, straight away from it inside
/// range - 0.05, still in between; always facing the target with its bottom edge.
/// Add it after the Entity component of the same object.
class StraightMove : public platform::Component, public IMovable {
 public:
  float speed = 0.0f;
  float range = 0.0f;

  /// Call right after installing: world units per second and the holding distance.
  void setProps(float speed, float range);

  platform::Component* strategyComponent() override { return this; }
  void move() override;

  void awake() override;

 private:
  platform::Ref<Entity> entity;
};

}  // namespace nimbrel
