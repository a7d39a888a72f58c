/*
 * Runs an actor through three replaceable strategies: finding, then moving, on each update, and
 * shooting on the fixed step. Both paths pass the same gate, and a strategy that is not set is
 * skipped.
 */
#include "battle/entity.h"

#include "battle/battle_control.h"
#include "economy/data.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"

namespace nimbrel {

// Only Pause stops an actor here; in the Off state it is still driven as long as Data::isGame
// holds.
bool Entity::isDriven() {
  return Data::isGame && BattleControl::state != GameState::Pause;
}

void Entity::update() {
  if (!isDriven()) return;
  findEntity();
  move();
}

void Entity::fixedUpdate() {
  if (isDriven()) shoot();
}

void Entity::findEntity() {
  if (auto* s = findBehaviour.get()) s->findEntity();
}

void Entity::move() {
  if (auto* s = moveBehaviour.get()) s->move();
}

void Entity::shoot() {
  if (auto* s = shootBehaviour.get()) s->shoot();
}

void Entity::replaceStrategy(platform::Component* old, platform::Component* fresh) {
  // Setting the same component again must not destroy it.
  if (old && old != fresh) old->scene().destroy(old);
}

void Entity::SetFindBehaviour(IFindable* newFindBehaviour) {
  // The old component has to be retired before the field is overwritten, since the field is what
  // leads to it. Passing null destroys the old strategy and leaves none.
  replaceStrategy(findBehaviour.component(),
                  newFindBehaviour ? newFindBehaviour->strategyComponent() : nullptr);
  findBehaviour = newFindBehaviour;
}

void Entity::SetMoveBehaviour(IMovable* newMoveBehaviour) {
  replaceStrategy(moveBehaviour.component(),
                  newMoveBehaviour ? newMoveBehaviour->strategyComponent() : nullptr);
  moveBehaviour = newMoveBehaviour;
}

void Entity::SetShootBehaviour(IShootable* newShootBehaviour) {
  replaceStrategy(shootBehaviour.component(),
                  newShootBehaviour ? newShootBehaviour->strategyComponent() : nullptr);
  shootBehaviour = newShootBehaviour;
}

}  // namespace nimbrel
