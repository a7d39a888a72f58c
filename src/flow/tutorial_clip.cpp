#include "flow/tutorial_clip.h"

#include <cmath>

#include "platform/scene/time.h"

namespace nimbrel {

namespace {
constexpr float kLoop = 2.4f;  // seconds per loop of a clip

float smooth(float t) {
  t = platform::clamp01(t);
  return t * t * (3.0f - 2.0f * t);
}
}  // namespace

void TutorialClip::setClip(int32_t clip) {
  clip_ = clip;
  elapsed_ = 0.0f;
}

// The clips run on real time: the battle under the tutorial stands still.
void TutorialClip::update() {
  elapsed_ += platform::Time::unscaledDeltaTime();
  float t = std::fmod(elapsed_, kLoop) / kLoop;
  const platform::Vec2 orbHome{0.0f, -150.0f};
  const platform::Vec2 enemyAt{120.0f, 170.0f};
  platform::Vec2 handAt = orbHome;
  float ring = 0.0f;
  platform::Vec2 orbAt = orbHome;
  switch (clip_) {
    case 0: {  // press the play area: the finger comes down and holds
      float down = smooth(t * 3.0f);
      handAt = {orbHome.x + 60.0f * (1.0f - down), orbHome.y - 60.0f * (1.0f - down)};
      ring = t > 0.33f ? std::fmod((t - 0.33f) * 3.0f, 1.0f) : 0.0f;
      break;
    }
    case 1: {  // drag the orb into the enemy
      float drag = smooth((t - 0.15f) / 0.6f);
      handAt = {orbHome.x + (enemyAt.x - orbHome.x) * drag,
                orbHome.y + (enemyAt.y - orbHome.y) * drag};
      orbAt = handAt;
      ring = 0.5f;
      break;
    }
    default: {  // release: the finger lifts, the orb flies home
      float lift = smooth((t - 0.2f) / 0.3f);
      float home = smooth((t - 0.3f) / 0.4f);
      handAt = {enemyAt.x + 60.0f * lift, enemyAt.y - 60.0f * lift};
      orbAt = {enemyAt.x + (orbHome.x - enemyAt.x) * home,
               enemyAt.y + (orbHome.y - enemyAt.y) * home};
      ring = 0.0f;
      break;
    }
  }
  if (hand) hand->anchoredPosition = {handAt.x + 30.0f, handAt.y - 45.0f};
  if (orb) orb->anchoredPosition = orbAt;
  if (enemy) enemy->anchoredPosition = enemyAt;
  if (pressRing) {
    float s = 60.0f + 80.0f * ring;
    if (auto* rt = pressRing->getComponent<platform::RectTransform>()) {
      rt->anchoredPosition = handAt;
      rt->sizeDelta = {s, s};
    }
    pressRing->color.a = ring > 0.0f ? 0.8f * (1.0f - ring) + 0.2f : 0.0f;
  }
}

}  // namespace nimbrel
