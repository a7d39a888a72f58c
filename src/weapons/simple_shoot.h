#pragma once

#include <cstdint>

#include "battle/entity.h"
#include "battle/spawn_types.h"
#include "battle/strategies.h"
#include "common/audio_types.h"
#include "platform/scene/component.h"
#include "platform/scene/object.h"

namespace nimbrel {

/// A gun: one bullet aimed at the shooter's target every `shootDelay` seconds of game time,
/// gathered only while the shooter can shoot and has a target. Add it after the Entity
/// component of the same object, install it, then call setProps.
class SimpleShoot : public platform::Component, public IShootable {
 public:
  BulletType bulletType = BulletType::Hero;
  SoundType soundType{};
  int64_t bulletDamage = 0;
  float bulletSpeed = 0.0f;
  float shootDelay = 0.0f;
  float delay = 0.0f;

  /// Stores the settings; the time gathered so far is kept.
  void setProps(BulletType bulletType, SoundType soundType, int64_t damage, float bulletSpeed,
                float maxDelay);

  /// Gathers the physics step's time and fires a volley with its sound when due.
  void shoot() override;
  platform::Component* strategyComponent() override { return this; }
  /// One volley, without timing or sound.
  virtual void createBullet();

  void awake() override;

 protected:
  /// A bullet from the pool of bulletType, placed at position and rotated, then activated.
  platform::GameObject* takeBullet(const platform::Vec3& position, float rotation);
  /// A bullet from the pool, placed at offset along the shooter's own x axis.
  platform::GameObject* takeBulletAside(float offset, float rotation);

  platform::Ref<Entity> entity;
};

}  // namespace nimbrel
