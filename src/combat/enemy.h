#pragma once

#include <cstdint>
#include <functional>

#include "battle/damage_tally.h"
#include "battle/entity.h"
#include "battle/foe.h"
#include "battle/spawn_types.h"
#include "battle/strategies.h"
#include "platform/base/static_reset.h"
#include "platform/render/sprite_renderer.h"
#include "platform/scene/game_object.h"
#include "platform/scene/object.h"
#include "platform/scene/routine.h"

namespace nimbrel {

/// Base of every enemy kind: level-dependent hit points, damage and reward, a look in four
/// damage stages, hits from the orb and hero bullets, and the death that pays and counts.
/// Pooled: created once (creation step), then activated for every life (activation step).
/// Layout: a sprite component, a hit-point label, the tag "enemy", and exactly one child
/// before any bonus marker.
class Enemy : public Foe {
 public:
  /// A look callback: no arguments, no result.
  using Skin = std::function<void()>;

  /// The hit-point label (layout).
  platform::Ref<platform::TextMesh> hpField;
  Skin setSkin;
  Skin updateSkin;

  /// Loses hit points, or dies when fewer than 1 would be left (hp then stays as it was).
  void takeDamage(int64_t damage) override;
  void takeDamageFrom(DamageSource source, int64_t damage) override;
  /// The death sequence, once per life: kill count, effects, reward, progress, bonus.
  void destroy() override;

  /// The kind; indexes the spawner's sprite sheets.
  virtual EnemyType getType() const = 0;
  /// Growth base of the hit points.
  virtual double getHPCoeff() const = 0;
  /// Multiplier of the level's damage factor.
  virtual double getDamageCoeff() const = 0;

  /// Grants what the installed bonus gives; called by the death sequence.
  void spawnBonus();
  /// Pass a bonus component added to this object; the replaced one's component is destroyed.
  void SetBonusBehaviour(IBonusable* newBonusBehaviour);
  /// Current hit points.
  int64_t getHP() const { return hp; }
  int64_t getDamage() const override { return damage; }
  static constexpr double REWARD_COEFF = 1.08560784;
  /// Growth base of the level's total reward, the same for every kind.
  double getRewardCoeff() const { return REWARD_COEFF; }
  /// The total reward that a level's enemies split, before each one's jitter.
  static int64_t levelReward(int32_t level);
  /// A fresh roll of hit points for the current level; draws from the engine's source.
  int64_t generateHP();
  /// Damage for the current level.
  int64_t generateDamage();
  /// This enemy's share of the level's reward with jitter; needs Spawner::enemyCount set.
  int64_t generateReward();
  /// Normal material, stage 3, and a quarter of the current hit points per stage.
  void setDefaultSkin();
  /// Shows the sprite of the current stage.
  void updateDefaultSkin();
  /// Starts the hit flash, only while the enemy is active.
  void applyDamageVFX();
  /// Shows the hit points in the label.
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

  bool isDestroying = false;
};

}  // namespace nimbrel
