#pragma once

#include "battle/entity.h"
#include "battle/strategies.h"
#include "platform/base/math.h"
#include "platform/scene/component.h"
#include "platform/scene/object.h"

namespace nimbrel {

/// The hero's targeting: the nearest active enemy of the spawner's pools, by x-y distance.
/// Add it after the Entity component of the same object.
class EnemyFind : public platform::Component, public IFindable {
 public:
  platform::Component* strategyComponent() override { return this; }
  void findEntity() override;

  void awake() override;

 private:
  platform::Vec3 target;
  platform::Ref<Entity> entity;
};

}  // namespace nimbrel
