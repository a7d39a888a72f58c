/*
 * Adds a renderer to an object, sets its sprite, order and tint, and returns it for further setup.
 */
#include "layout/layout_parts.h"

namespace nimbrel::layout {

platform::SpriteRenderer* sprite(platform::GameObject* o, platform::SpritePtr s, int order,
                                 platform::Color tint) {
  auto* sr = o->addComponent<platform::SpriteRenderer>();
  sr->sprite = std::move(s);
  sr->sortingOrder = order;
  sr->color = tint;
  return sr;
}

}  // namespace nimbrel::layout
