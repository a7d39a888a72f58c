/*
 * Destroys the whole game object that carries the component, not just the component.
 */
#include "hero/destroy_event.h"

#include "platform/scene/game_object.h"

namespace nimbrel {

void DestroyEvent::destroyEvent() {
  gameObject().destroy();
}

}  // namespace nimbrel
