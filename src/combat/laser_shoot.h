#pragma once

#include <array>
#include <cstdint>

#include "battle/entity.h"
#include "battle/strategies.h"
#include "common/audio_types.h"
#include "platform/base/math.h"
#include "platform/render/sprite_renderer.h"
#include "platform/scene/component.h"
#include "platform/scene/game_object.h"
#include "platform/scene/object.h"

namespace nimbrel {

/// A beam from the shooter to its target while it can shoot and has a target: a line, two
/// impact effects, a looping sound and `damage` to the hero every physics step. Needs a
/// LineRenderer and the Entity on the same object; add it after both.
class LaserShoot : public platform::Component, public IShootable {
 public:
  /// Call right after installing: the looping sound and the damage per physics step.
  void setPrors(SoundType soundType, int64_t damage);

  /// Keeps the beam on while the shooter can shoot and has a target, else switches it off.
  void shoot() override;
  platform::Component* strategyComponent() override { return this; }

  /// Whether the beam is on.
  bool laserActive() const { return isLaserActive; }

  void awake() override;
  void onDisable() override;

 private:
  void createLaser();
  void playShootFX(SoundType soundType, platform::GameObject& shooter);
  void drawLaser();
  void drawImpact();
  void destroyLaser();
  void destroyLaserAFX();

  platform::Ref<Entity> entity;
  platform::Ref<platform::LineRenderer> line;
  std::array<platform::Ref<platform::GameObject>, 2> impactEffects;
  platform::Vec3 enemyImpactPos;
  float enemyImpactRot = 0.0f;
  SoundType soundType{};
  int64_t damage = 0;
  bool isLaserActive = false;
  platform::Ref<platform::GameObject> laserSound;
};

}  // namespace nimbrel
