#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/base/image.h"
#include "platform/scene/resources.h"

namespace nimbrel {

/// Enemy kinds; the value indexes the spawner's sprite sheets.
enum class EnemyType : int32_t {
  Trapezoid = 0,
  Tricher = 1,
  Kite = 2,
  Driver = 3,
  Thinker = 4,
  Crosser = 5,
  Sunsaw = 6
};

/// The battle effects, in the order of Spawner::effects.
enum class BattleEffect : size_t {
  Explosion = 0,
  BulletHit = 1,  // an enemy bullet hitting the hero
  Coin = 2,
  Sparks = 3,  // the orb hitting an enemy
  SpawnMarker = 4,
  BonusMarker = 5
};

/// Bullet kinds, one pool each.
enum class BulletType : int32_t { Hero = 0, Trapezoid = 1, Thinker = 2, Tricher = 3 };

/// One enemy template of the layout; its place in the list is its pool index.
struct EnemyTemplate {
  platform::TemplatePtr obj;
  EnemyType type = EnemyType::Trapezoid;
};

/// One bullet template of the layout; record 0 must be the hero's bullet.
struct BulletTemplate {
  platform::TemplatePtr obj;
  BulletType type = BulletType::Hero;
};

/// Sprites of one enemy type: 0 to 3 the damage stages (3 unhurt), 4 the bonus look.
struct EnemySheet {
  std::vector<platform::SpritePtr> sheet;
};

/// One entry of a level pattern: the type wins when the draw is below the cumulative border.
struct EnemySpawnChance {
  int32_t border;
  EnemyType type;
  constexpr EnemySpawnChance(int32_t border, EnemyType type) : border(border), type(type) {}
  friend bool operator==(const EnemySpawnChance&, const EnemySpawnChance&) = default;
};

}  // namespace nimbrel
