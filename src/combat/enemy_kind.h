#pragma once

#include <cstdint>

#include "battle/spawn_types.h"
#include "combat/enemy.h"
#include "common/audio_types.h"

namespace nimbrel {

/// What an enemy kind fires.
enum class Gun { None, Single, Pair, Beam };

/// One enemy kind's settings: its growth, its approach and its weapon.
struct EnemyKind {
  EnemyType type;
  double hpCoeff;      // growth base of the hit points
  double damageCoeff;  // multiplier of the level's damage factor
  bool hunts;          // finds and approaches the hero; without it the kind has no strategies
  float moveSpeed;     // world units per second
  float holdRange;     // world units from the hero where it stops; 0 never stops
  Gun gun;
  BulletType bullet;
  SoundType sound;
  float bulletSpeed;  // world units per second
  float shotDelay;    // seconds between shots; for a pair, the longest
};

/// The settings of a kind that levels send or the layout builds.
const EnemyKind& enemyKind(EnemyType type);

/// Adds and configures the kind's find, move and shoot strategies on the enemy.
void installKind(Enemy& enemy, const EnemyKind& kind);

/// An enemy whose settings are its kind's row.
template <EnemyType Type>
class KindEnemy : public Enemy {
 public:
  EnemyType getType() const override { return Type; }
  double getHPCoeff() const override { return enemyKind(Type).hpCoeff; }
  double getDamageCoeff() const override { return enemyKind(Type).damageCoeff; }

 protected:
  void onCreated() override {
    Enemy::onCreated();
    installKind(*this, enemyKind(Type));
  }
};

}  // namespace nimbrel
