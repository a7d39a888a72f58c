#include "combat/kite.h"

#include "combat/hero_find.h"
#include "combat/straight_move.h"
#include "hero/no_shoot.h"

namespace nimbrel {

// Range 0 never holds: the kite dives at the hero and deals its damage by ramming.
void Kite::onCreated() {
  Enemy::onCreated();
  SetFindBehaviour(gameObject().addComponent<HeroFind>());
  SetMoveBehaviour(gameObject().addComponent<StraightMove>());
  SetShootBehaviour(gameObject().addComponent<NoShoot>());
  static_cast<StraightMove*>(moveBehaviour->strategyComponent())->setProps(2.5f, 0.0f);
}

}  // namespace nimbrel
