/*
 * Builds trigger shapes on an object and keeps the physics world's membership in step with the
 * component's enable, disable and destroy callbacks. A scene may have no physics world, so each
 * callback checks for one first.
 */
#include "platform/scene/collider.h"

#include "platform/scene/game_object.h"
#include "platform/scene/physics_world.h"
#include "platform/scene/scene.h"

namespace nimbrel::platform {

Collider* Collider::circle(GameObject& o, float radius, Vec2 offset) {
  auto* c = o.addComponent<Collider>();
  c->shape = Shape::Circle;
  c->radius = radius;
  c->offset = offset;
  return c;
}

Collider* Collider::box(GameObject& o, Vec2 size, Vec2 offset) {
  auto* c = o.addComponent<Collider>();
  c->shape = Shape::Box;
  c->size = size;
  c->offset = offset;
  return c;
}

Collider* Collider::polygon(GameObject& o, std::vector<Vec2> points) {
  auto* c = o.addComponent<Collider>();
  c->shape = Shape::Polygon;
  c->points = std::move(points);
  return c;
}

void Collider::onEnable() {
  if (auto* w = scene().physics()) w->add(*this);
}

void Collider::onDisable() {
  // A negative proxy means the collider is not in the world, so there is nothing to remove.
  if (auto* w = scene().physics(); w && proxy >= 0) w->remove(*this);
}

void Collider::onDestroy() {
  if (auto* w = scene().physics(); w && proxy >= 0) w->remove(*this);
}

}  // namespace nimbrel::platform
