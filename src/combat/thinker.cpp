/*
 * Equips a newly created enemy with its strategies for finding a target, moving in a straight line
 * and firing pairs, then tunes the last two.
 */
#include "combat/thinker.h"

#include "combat/hero_find.h"
#include "combat/straight_move.h"
#include "common/audio_types.h"
#include "hero/multi_shoot.h"

namespace nimbrel {

void Thinker::onCreated() {
  Enemy::onCreated();
  SetFindBehaviour(gameObject().addComponent<HeroFind>());
  SetMoveBehaviour(gameObject().addComponent<StraightMove>());
  SetShootBehaviour(gameObject().addComponent<MultiShoot>());
  // The downcast holds only while it names the exact type installed above.
  static_cast<StraightMove*>(moveBehaviour->strategyComponent())->setProps(0.35f, 1.8f);
  static_cast<MultiShoot*>(shootBehaviour->strategyComponent())
      ->setProps(BulletType::Thinker, SoundType::ThinkerShoot, 2, 0.4f, damage, 6.0f, 0.3f);
}

}  // namespace nimbrel
