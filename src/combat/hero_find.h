#pragma once

#include "battle/entity.h"
#include "battle/strategies.h"
#include "platform/base/math.h"
#include "platform/scene/component.h"
#include "platform/scene/object.h"

namespace nimbrel {

/// Every enemy's targeting: the hero, while the hero is not being destroyed.
/// Add it after the Entity component of the same object.
class HeroFind : public platform::Component, public IFindable {
 public:
  platform::Vec3 target;

  platform::Component* strategyComponent() override { return this; }
  void findEntity() override;

  void awake() override;

 private:
  platform::Ref<Entity> entity;
};

}  // namespace nimbrel
