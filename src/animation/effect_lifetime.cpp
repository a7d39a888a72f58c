/*
 * Counts an effect's time and removes its object at the end, or lifts and fades a UI element on
 * real time; RiseAndFade removes nothing itself, so a faded object stays until something such as
 * EffectLifetime takes it away.
 */
#include "animation/effect_lifetime.h"

#include "hero/destroy_event.h"
#include "platform/scene/game_object.h"
#include "platform/scene/time.h"
#include "platform/scene/ui.h"

namespace nimbrel::layout {

void EffectLifetime::update() {
  bool real = realSeconds > 0.0f;
  elapsed_ += real ? platform::Time::unscaledDeltaTime() : platform::Time::deltaTime();
  if (elapsed_ < (real ? realSeconds : seconds)) return;
  if (auto* d = getComponent<DestroyEvent>())
    d->destroyEvent();
  else
    gameObject().destroy();
  // Off from here on, so the removal is asked for once.
  setEnabled(false);
}

void RiseAndFade::update() {
  auto* rt = getComponent<platform::RectTransform>();
  if (!rt) return;
  if (!begun_) {
    startY_ = rt->anchoredPosition.y;
    begun_ = true;
  }
  elapsed_ += platform::Time::unscaledDeltaTime();
  float t = platform::clamp01(elapsed_ / seconds);
  rt->anchoredPosition.y = startY_ + rise * t;
  // Halfway through, alpha is still 0.75.
  if (auto* g = getComponent<platform::CanvasGroup>()) g->alpha = 1.0f - t * t;
}

}  // namespace nimbrel::layout
