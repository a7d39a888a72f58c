/*
 * Gives a newly created enemy its target finding, straight movement and single-shot firing, then
 * sets their numbers.
 */
#include "combat/trapezoid.h"

#include "combat/hero_find.h"
#include "combat/straight_move.h"
#include "common/audio_types.h"
#include "hero/simple_shoot.h"

namespace nimbrel {

void Trapezoid::onCreated() {
  Enemy::onCreated();
  SetFindBehaviour(gameObject().addComponent<HeroFind>());
  SetMoveBehaviour(gameObject().addComponent<StraightMove>());
  SetShootBehaviour(gameObject().addComponent<SimpleShoot>());
  // Approaches at 1.4 units or more, retreats at 1.35 or less, stays put in between.
  static_cast<StraightMove*>(moveBehaviour->strategyComponent())->setProps(0.35f, 1.4f);
  static_cast<SimpleShoot*>(shootBehaviour->strategyComponent())
      ->setProps(BulletType::Trapezoid, SoundType::TrapezoidShoot, damage, 4.0f, 0.5f);
}

}  // namespace nimbrel
