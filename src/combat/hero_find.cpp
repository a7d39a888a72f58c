/*
 * Points an enemy at the hero by copying the hero's position into its Entity on each call.
 */
#include "combat/hero_find.h"

#include "hero/vantor.h"
#include "platform/scene/game_object.h"

namespace nimbrel {

void HeroFind::awake() {
  entity = getComponent<Entity>();
}

void HeroFind::findEntity() {
  if (!entity) return;
  if (Vantor::isDestroying || !Vantor::I) {
    // The old target position stays, so readers must check hasTarget.
    entity->hasTarget = false;
    return;
  }
  entity->hasTarget = true;
  target = Vantor::I->position();
  entity->target = target;
}

}  // namespace nimbrel
