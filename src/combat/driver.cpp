/*
 * Assembles an enemy from three strategy components: finding the hero, moving straight and firing
 * a laser.
 */
#include "combat/driver.h"

#include "combat/hero_find.h"
#include "combat/straight_move.h"
#include "common/audio_types.h"
#include "hero/laser_shoot.h"

namespace nimbrel {

void Driver::onCreated() {
  Enemy::onCreated();
  SetFindBehaviour(gameObject().addComponent<HeroFind>());
  SetMoveBehaviour(gameObject().addComponent<StraightMove>());
  SetShootBehaviour(gameObject().addComponent<LaserShoot>());
  // The casts rely on the exact types added above; change both together. Damage must be set by
  // now.
  static_cast<StraightMove*>(moveBehaviour->strategyComponent())->setProps(0.225f, 2.25f);
  static_cast<LaserShoot*>(shootBehaviour->strategyComponent())
      ->setPrors(SoundType::DriverShoot, damage);
}

}  // namespace nimbrel
