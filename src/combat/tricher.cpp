/*
 * Fits a newly created enemy with target finding, straight movement and single-shot firing, then
 * sets speed, range and shot values.
 */
#include "combat/tricher.h"

#include "combat/hero_find.h"
#include "combat/straight_move.h"
#include "common/audio_types.h"
#include "hero/simple_shoot.h"

namespace nimbrel {

void Tricher::onCreated() {
  Enemy::onCreated();
  SetFindBehaviour(gameObject().addComponent<HeroFind>());
  SetMoveBehaviour(gameObject().addComponent<StraightMove>());
  SetShootBehaviour(gameObject().addComponent<SimpleShoot>());
  // At 0.625 units per second, closing from 3.5 to 2.25 units takes two seconds.
  static_cast<StraightMove*>(moveBehaviour->strategyComponent())->setProps(0.625f, 2.25f);
  static_cast<SimpleShoot*>(shootBehaviour->strategyComponent())
      ->setProps(BulletType::Tricher, SoundType::TricherShoot, damage, 7.0f, 0.65f);
}

}  // namespace nimbrel
