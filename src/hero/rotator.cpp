/*
 * Turns the object in steps scaled by frame time, whatever the frame rate.
 */
#include "hero/rotator.h"

#include "platform/scene/game_object.h"
#include "platform/scene/time.h"

namespace nimbrel {

void Rotator::update() {
  gameObject().rotate(-rotationSpeed * platform::Time::deltaTime());
}

}  // namespace nimbrel
