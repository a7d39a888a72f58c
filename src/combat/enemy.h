#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "combat/entity.h"
#include "combat/spawn_types.h"
#include "combat/strategies.h"
#include "platform/game_object.h"
#include "platform/object.h"
#include "platform/routine.h"
#include "platform/sprite_renderer.h"

namespace nimbrel {

/// Base of every enemy kind: level-dependent hit points, damage and reward, a look in four
/// damage stages, hits from the orb and hero bullets, and the death that pays and counts.
/// Pooled: created once (creation step), then activated for every life (activation step).
/// Layout: a sprite component, a hit-point label, the tag "enemy", and exactly one child
/// before any bonus marker.
class Enemy : public Entity {
 public:
  /// A look callback: no arguments, no result.
  using Skin = std::function<void()>;

  inline static int32_t kills = 0;
  static void resetStatics();

  /// The hit-point label (layout).
  platform::Ref<platform::TextMesh> hpField;
  Skin setSkin;
  Skin updateSkin;

  /// Loses hit points, or dies when fewer than 1 would be left (hp then stays as it was).
  void takeDamage(int64_t damage) override;
  /// The death sequence, once per life: kill count, effects, reward, progress, bonus.
  void destroy() override;

  virtual EnemyType getType() const = 0;
  virtual double getHPCoeff() const = 0;
  virtual double getDamageCoeff() const = 0;

  void spawnBonus();
  /// Pass a bonus component added to this object; the replaced one's component is destroyed.
  void SetBonusBehaviour(IBonusable* newBonusBehaviour);
  int64_t getHP() const { return hp; }
  int64_t getDamage() const { return damage; }
  double getRewardCoeff() const { return 1.08560784; }
  int64_t generateHP();
  int64_t generateDamage();
  int64_t generateReward();
  void setDefaultSkin();
  void updateDefaultSkin();
  /// Starts the hit flash, only while the enemy is active.
  void applyDamageVFX();
  void formatHP();

  void awake() final;
  void onEnable() final;
  void onTriggerEnter(platform::GameObject& other) override;
  void onTriggerStay(platform::GameObject& other) override;

 protected:
  /// Creation step; a kind's override runs this first, then installs its strategies.
  virtual void onCreated();
  /// Activation step: a new life.
  virtual void onActivated();

  platform::Routine damageVFX();
  platform::Routine enableShooting(float delay);

  StrategyRef<IBonusable> bonusBehaviour;
  int32_t skinID = 0;
  float hpSkinBorder = 0.0f;
  platform::Ref<platform::SpriteRenderer> spRenderer;
  int64_t damage = 0;
  int64_t reward = 0;

 private:
  void rollBonus();
  void setMaterial(size_t index);

  const std::string orbTag = "orb";
  const std::string bulletTag = "he-bullet";
  bool isDestroying = false;
};

}  // namespace nimbrel
