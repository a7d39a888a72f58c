/*
 * Moves a bullet along its direction on frame time and deactivates it when it leaves the main
 * camera's view. The direction is not normalised here, so its length scales the speed.
 */
#include "weapons/bullet.h"

#include <cmath>

#include "platform/render/sprite_renderer.h"
#include "platform/scene/camera.h"
#include "platform/scene/game_object.h"
#include "platform/scene/time.h"

namespace nimbrel {

void Bullet::setProps(platform::Vec3 newDirection, float newSpeed, int64_t newDamage) {
  direction = newDirection;
  speed = newSpeed;
  damage = newDamage;
}

void Bullet::update() {
  setPosition(position() + direction * speed * platform::Time::deltaTime());
  if (outsideView()) gameObject().setActive(false);
}

// Out of view once no part of its sprite can still be seen, whatever its rotation.
bool Bullet::outsideView() const {
  const auto* camera = platform::Camera::main();
  // With no camera nothing counts as out of view, so the bullet keeps flying.
  if (!camera) return false;
  float margin = 0.0f;
  if (auto* sr = getComponent<platform::SpriteRenderer>(); sr && sr->sprite) {
    const platform::Vec3 s = gameObject().lossyScale();
    const float w = sr->sprite->worldWidth() * std::fabs(s.x);
    const float h = sr->sprite->worldHeight() * std::fabs(s.y);
    // Half the diagonal reaches the sprite's corners at any angle: a 3 by 4 sprite gets 2.5.
    margin = 0.5f * std::sqrt(w * w + h * h);
  }
  const platform::Vec3 c = camera->gameObject().position();
  const platform::Vec3 p = position();
  // orthographicSize is already half the view's height, while viewWidth is the full width.
  return std::fabs(p.x - c.x) > camera->viewWidth() * 0.5f + margin ||
         std::fabs(p.y - c.y) > camera->orthographicSize + margin;
}

}  // namespace nimbrel
