#pragma once

#include <cstdint>
#include <vector>

#include "platform/base/math.h"
#include "platform/scene/component.h"

namespace nimbrel::platform {

/// A trigger area: a circle, box or polygon in the object's local space. Overlaps are
/// reported after each physics step to the components of both objects.
class Collider : public Component {
 public:
  enum class Shape { Circle, Box, Polygon };

  static Collider* circle(GameObject& o, float radius, Vec2 offset = {});
  static Collider* box(GameObject& o, Vec2 size, Vec2 offset = {});
  static Collider* polygon(GameObject& o, std::vector<Vec2> points);

  Shape shape = Shape::Circle;
  float radius = 0.5f;
  Vec2 size{1.0f, 1.0f};
  Vec2 offset;
  std::vector<Vec2> points;
  /// Pairs touch only when each one's category is in the other's mask.
  uint16_t category = 1;
  uint16_t mask = 0xffff;

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

  /// Set by the physics world while the collider takes part.
  int32_t proxy = -1;
};

}  // namespace nimbrel::platform
