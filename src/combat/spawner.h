#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "battle/battle_supply.h"
#include "battle/spawn_types.h"
#include "combat/camera_extensions.h"
#include "platform/base/math.h"
#include "platform/base/static_reset.h"
#include "platform/render/material.h"
#include "platform/scene/component.h"
#include "platform/scene/game_object.h"
#include "platform/scene/object.h"
#include "platform/scene/resources.h"
#include "platform/scene/routine.h"

namespace nimbrel {

/// Releases a battle's enemies and keeps every enemy and bullet object of the battle in pools.
/// Enabled when a battle starts, disabled when it ends.
class Spawner : public BattleSupply {
 public:
  /// Layout: one record per enemy template; the record's index is its pool's index.
  std::vector<EnemyTemplate> enemyTypes;
  /// Layout: one sheet per enemy type, indexed by the type's value.
  std::vector<EnemySheet> sheets;
  /// Layout: 0 hit flash, 1 normal enemy material.
  std::vector<platform::MaterialPtr> hitMats;

  inline static platform::Ref<Spawner> I;
  /// The number of enemies a battle at that level has.
  static int32_t enemyCountAt(int32_t level) { return level <= 135 ? level + 14 : 150; }
  static void resetStatics();
  inline static const platform::StaticReset staticReset_{&resetStatics};

  using BattleSupply::getEntity;
  /// An inactive enemy of that type, made when its pool has none free; the caller activates it.
  /// Between battles, with no pools, it gives nullptr.
  platform::GameObject* getEntity(EnemyType type);
  /// Destroys every pooled enemy and bullet; running spawns go on.
  void killAll();
  /// Destroys every object of the pools and drops the lists; nothing when already gone.
  void killEntities(Pools& entityList);
  /// Stores one fresh empty pool per template record.
  template <class T>
  void prepareList(Pools& llist, const std::vector<T>& pl) {
    llist.emplace();
    llist->resize(pl.size());
  }
  /// The current level's pattern of enemy types with cumulative borders.
  std::vector<EnemySpawnChance> getEnemyPattern();
  /// The type of the first entry whose border is above x (x from 0 to 99).
  static EnemyType chooseType(const std::vector<EnemySpawnChance>& pattern, int32_t x);
  /// A spawn point in bounds, moved above the band around the hero's row.
  platform::Vec3 getPosition();
  platform::Vec3 getPointInBounds();
  /// The battle's spawn loop.
  platform::Routine spawnEnemy();
  /// One enemy's warning marker and, after delay seconds, its appearance.
  platform::Routine _spawnEnemy(float delay, EnemyType t);

  /// Where enemies may appear: the view less a margin, as it was when the spawner was created
  /// or, after the view changed shape, when the last spawn point was drawn.
  const Bounds& spawnBounds() const { return bounds; }
  /// x: upper, y: lower edge of the band around the hero's row where no enemy is placed.
  platform::Vec2 spawnDeadZone() const { return deadZone; }

  void awake() override;
  void onEnable() override;
  void onDisable() override;

 private:
  /// Takes the bounds and dead zone from the view's shape and the background's ratio; again
  /// only when either has changed.
  void fitToView();
  void followView();

  Bounds bounds;
  platform::Vec2 deadZone;
  int fittedWidth_ = 0;
  int fittedHeight_ = 0;
  float fittedRatio_ = 0.0f;
};

}  // namespace nimbrel
