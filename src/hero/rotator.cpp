/*
 * Turns its object every frame, negating the speed because engine angles grow counterclockwise.
 */
#include "hero/rotator.h"

#include "platform/game_object.h"
#include "platform/time.h"

namespace nimbrel {

void Rotator::update() {
  gameObject().rotate(-rotationSpeed * platform::Time::deltaTime());
}

}  // namespace nimbrel
