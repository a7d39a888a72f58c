/*
 * Eases the object toward the entity's target, limited to a disc around the anchor; without a
 * target it stays put.
 */
#include "hero/hero_move.h"

#include "platform/scene/game_object.h"
#include "platform/scene/time.h"

namespace nimbrel {

void HeroMove::awake() {
  entity = getComponent<Entity>();
}

void HeroMove::move() {
  if (!entity || !entity->hasTarget) return;
  platform::Vec3 goal = entity->target;
  const float d = platform::Vec3::distance(goal, anchor);
  // With radius 0.5, a goal 5 units away has its offset scaled by 0.1.
  if (d > radius) goal = anchor + (goal - anchor) * (radius / d);
  setPosition(platform::Vec3::smoothDamp(position(), goal, yVelocity, smoothTime,
                                         platform::Time::deltaTime()));
}

}  // namespace nimbrel
