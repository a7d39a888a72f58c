/*
 * Raises a panel into place each time it is enabled and holds its buttons off until armSeconds
 * have passed. onEnable restarts the count and calls update itself, so the panel leaves its
 * resting place at once.
 */
#include "animation/panel_entrance.h"

#include "platform/scene/game_object.h"
#include "platform/scene/time.h"
#include "platform/scene/ui.h"

namespace nimbrel::layout {

namespace {
// Ease out with an overshoot of about a tenth: the panel lands rather than stops.
float easeOutBack(float t) {
  constexpr float k = 1.7f;
  float u = t - 1.0f;
  return 1.0f + (k + 1.0f) * u * u * u + k * u * u;
}
}  // namespace

void PanelEntrance::onEnable() {
  auto* rt = getComponent<platform::RectTransform>();
  // Noted once: a later enabling may find the panel still displaced.
  if (!begun_ && rt) restY_ = rt->anchoredPosition.y;
  begun_ = true;
  elapsed_ = 0.0f;
  arm(armSeconds <= 0.0f);
  update();
}

void PanelEntrance::update() {
  elapsed_ += platform::Time::unscaledDeltaTime();
  if (!armed_ && elapsed_ >= armSeconds) arm(true);
  auto* rt = getComponent<platform::RectTransform>();
  if (!rt) return;
  float t = seconds > 0.0f ? platform::clamp01(elapsed_ / seconds) : 1.0f;
  rt->anchoredPosition.y = restY_ - drop * (1.0f - easeOutBack(t));
}

void PanelEntrance::arm(bool on) {
  armed_ = on;
  // Overwrites whatever interactable held before on each button found.
  for (auto* b : gameObject().getComponentsInChildren<platform::Button>(true)) b->interactable = on;
}

}  // namespace nimbrel::layout
