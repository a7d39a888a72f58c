/*
 * Adds the offset to the parent's position unrotated; a label without a parent stays put.
 */
#include "animation/upright_label.h"

#include "platform/scene/game_object.h"

namespace nimbrel::layout {

void UprightLabel::place() {
  platform::GameObject* parent = gameObject().parent();
  if (!parent) return;
  gameObject().setPosition(parent->position() + offset);
  gameObject().setRotation(0.0f);
}

}  // namespace nimbrel::layout
