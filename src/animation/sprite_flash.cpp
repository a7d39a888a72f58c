/*
 * Moves an effect's scale and alpha in step from their start values to their end values.
 */
#include "animation/sprite_flash.h"

#include <cmath>

#include "platform/render/sprite_renderer.h"
#include "platform/scene/game_object.h"
#include "platform/scene/time.h"

namespace nimbrel::layout {

void SpriteFlash::update() {
  elapsed_ += platform::Time::deltaTime();
  float t = elapsed_ / seconds;
  // Looping keeps only the fraction, so 1.25 becomes 0.25; otherwise t stays at 1.
  t = loop ? t - std::floor(t) : platform::clamp01(t);
  float s = fromScale + (toScale - fromScale) * t;
  gameObject().setLocalScale({s, s, 1.0f});
  if (auto* sr = getComponent<platform::SpriteRenderer>())
    sr->color.a = fromAlpha + (toAlpha - fromAlpha) * t;
}

}  // namespace nimbrel::layout
