/*
 * Holds the settings of the enemy kinds in one table and turns a row into components on an enemy.
 * KindEnemy looks up its row by type for the growth coefficients, and after the base creation step
 * passes it to installKind, which adds targeting, movement and a gun. That order matters, because
 * the guns receive the damage computed in the base step. A new kind needs a row here and a larger
 * array size.
 */
#include "combat/enemy_kind.h"

#include <array>
#include <stdexcept>
#include <string>

#include "combat/hero_find.h"
#include "combat/laser_shoot.h"
#include "combat/straight_move.h"
#include "weapons/multi_shoot.h"
#include "weapons/no_shoot.h"
#include "weapons/simple_shoot.h"

namespace nimbrel {

namespace {
// A pair's two bullets fly this far apart, in world units.
constexpr float kPairSpacing = 0.4f;
// Passed to MultiShoot as the bullet count; the row's shotDelay is then the longest delay, not a
// fixed one.
constexpr int32_t kPairBullets = 2;

using B = BulletType;
using S = SoundType;
using T = EnemyType;

// clang-format off
constexpr std::array<EnemyKind, 5> kKinds = {{
  // type         hp coeff  damage coeff         hunts  speed   hold   gun         bullet        sound              speed  delay
  {T::Trapezoid,  1.11241,  0.2,                 true,  0.35f,  1.4f,  Gun::Single, B::Trapezoid, S::TrapezoidShoot, 4.0f,  0.5f},
  {T::Tricher,    1.11185,  0.16,                true,  0.625f, 2.25f, Gun::Single, B::Tricher,   S::TricherShoot,   7.0f,  0.65f},
  {T::Kite,       1.1,      0.42000000000000004, true,  2.5f,   0.0f,  Gun::None,   B::Hero,      S::VantorShoot,    0.0f,  0.0f},
  {T::Driver,     1.11243,  0.01,                true,  0.225f, 2.25f, Gun::Beam,   B::Hero,      S::DriverShoot,    0.0f,  0.0f},
  {T::Thinker,    1.11233,  0.041666666666666664,true,  0.35f,  1.8f,  Gun::Pair,   B::Thinker,   S::ThinkerShoot,   6.0f,  0.3f},
}};
// clang-format on

// A kind no level sends: no strategies, no growth.
constexpr EnemyKind kSunsaw{T::Sunsaw,      0.0,  0.0, false, 0.0f, 0.0f, Gun::None, B::Hero,
                            S::VantorShoot, 0.0f, 0.0f};

// The bullet and sound of a kind without a gun are not used.
void installGun(Enemy& enemy, const EnemyKind& kind) {
  // Each case adds the component, installs it as the shoot strategy and then configures it. The
  // enemy's damage is handed over here once, at creation, not on each activation.
  platform::GameObject& o = enemy.gameObject();
  switch (kind.gun) {
    case Gun::None:
      // An unarmed kind still gets a strategy, so its shoot slot is filled like the others.
      enemy.SetShootBehaviour(o.addComponent<NoShoot>());
      break;
    case Gun::Single: {
      auto* gun = o.addComponent<SimpleShoot>();
      enemy.SetShootBehaviour(gun);
      gun->setProps(kind.bullet, kind.sound, enemy.getDamage(), kind.bulletSpeed, kind.shotDelay);
      break;
    }
    case Gun::Pair: {
      auto* gun = o.addComponent<MultiShoot>();
      enemy.SetShootBehaviour(gun);
      gun->setProps(kind.bullet, kind.sound, kPairBullets, kPairSpacing, enemy.getDamage(),
                    kind.bulletSpeed, kind.shotDelay);
      break;
    }
    case Gun::Beam: {
      auto* gun = o.addComponent<LaserShoot>();
      enemy.SetShootBehaviour(gun);
      // The beam takes no bullet, speed or delay, because LaserShoot applies its damage on every
      // shoot call while firing.
      gun->setPrors(kind.sound, enemy.getDamage());
      break;
    }
  }
}
}  // namespace

const EnemyKind& enemyKind(EnemyType type) {
  // Sunsaw is kept outside the table, so it is answered before the search.
  if (type == T::Sunsaw) return kSunsaw;
  for (const EnemyKind& kind : kKinds)
    if (kind.type == type) return kind;
  // Reached by a type without a row, such as Crosser.
  throw std::out_of_range("no enemy kind " + std::to_string(int(type)));
}

void installKind(Enemy& enemy, const EnemyKind& kind) {
  // Leaves all three strategy slots untouched, the gun included.
  if (!kind.hunts) return;
  platform::GameObject& o = enemy.gameObject();
  enemy.SetFindBehaviour(o.addComponent<HeroFind>());
  auto* move = o.addComponent<StraightMove>();
  enemy.SetMoveBehaviour(move);
  installGun(enemy, kind);
  move->setProps(kind.moveSpeed, kind.holdRange);
}

}  // namespace nimbrel
