#include "combat/straight_move.h"

#include <cmath>

#include "platform/base/math.h"
#include "platform/scene/game_object.h"
#include "platform/scene/time.h"

namespace nimbrel {

namespace {
constexpr float kHoldBand = 0.05f;
constexpr float kRadToDeg = 57.29578f;
}  // namespace

void StraightMove::awake() {
  entity = getComponent<Entity>();
}

void StraightMove::setProps(float newSpeed, float newRange) {
  speed = newSpeed;
  range = newRange;
}

void StraightMove::move() {
  if (!entity || !entity->hasTarget) return;
  const platform::Vec3 goal = entity->target;
  const platform::Vec3 pos = position();
  const float d = platform::Vec3::distance(pos, goal);
  const float step = speed * platform::Time::deltaTime();
  const float backOff = range - kHoldBand;
  if (backOff < d && d < range) return;
  // A negative step moves straight away from the target.
  setPosition(platform::Vec3::moveTowards(pos, goal, d >= range ? step : -step));

  // Local up points from the target to the actor, so the bottom edge faces the target.
  const platform::Vec3 now = position();
  const float dx = now.x - goal.x;
  const float dy = now.y - goal.y;
  if (dx == 0.0f && dy == 0.0f) return;
  gameObject().setRotation(std::atan2(-dx, dy) * kRadToDeg);
}

}  // namespace nimbrel
