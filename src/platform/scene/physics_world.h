#pragma once

#include <memory>
#include <vector>

#include "platform/base/math.h"
#include "platform/scene/object.h"

namespace nimbrel::platform {

class Collider;

/// One overlap found by a physics step: first touch or lasting contact.
struct ContactEvent {
  Ref<Collider> a;
  Ref<Collider> b;
  bool firstTouch = true;
};

/// Finds overlapping trigger areas. Active colliders are added and removed by their components.
class PhysicsWorld {
 public:
  virtual ~PhysicsWorld() = default;
  virtual void add(Collider& c) = 0;
  virtual void remove(Collider& c) = 0;
  /// Takes the colliders' current transforms and reports every overlapping pair, once each.
  virtual void step(std::vector<ContactEvent>& out) = 0;
  /// Active colliders whose shape overlaps the circle, for particle collisions.
  virtual void queryCircle(Vec2 center, float radius, uint16_t mask,
                           std::vector<Collider*>& out) = 0;
};

/// The physics world on Box2D.
std::unique_ptr<PhysicsWorld> makeBox2dPhysicsWorld();

}  // namespace nimbrel::platform
