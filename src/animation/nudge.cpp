/*
 * Shakes the targets sideways and tints the text, both dying away, then restores the places and
 * colour noted when the shake began. The targets must keep their number and order meanwhile, as
 * restX_ is matched by index.
 */
#include "animation/nudge.h"

#include <cmath>

#include "platform/scene/time.h"

namespace nimbrel::layout {

void Nudge::start() {
  // A restart mid-shake keeps the noted rest places, since the current ones are displaced.
  if (!running_) {
    restX_.clear();
    for (auto& t : targets) restX_.push_back(t ? t->anchoredPosition.x : 0.0f);
    if (text) restColor_ = text->color;
  }
  running_ = true;
  elapsed_ = 0.0f;
}

void Nudge::update() {
  if (!running_) return;
  elapsed_ += platform::Time::unscaledDeltaTime();
  if (elapsed_ >= seconds) return settle();
  const float fade = 1.0f - elapsed_ / seconds;
  // At 0.225 of 0.45 seconds fade is 0.5, so a 16-unit swing reaches at most 8.
  const float dx = amplitude * fade * std::sin(elapsed_ * 2.0f * 3.14159265f * 9.0f);
  for (size_t i = 0; i < targets.size(); ++i)
    if (targets[i]) targets[i]->anchoredPosition.x = restX_[i] + dx;
  if (text) text->color = platform::Color::lerp(restColor_, flash, fade);
}

void Nudge::settle() {
  if (!running_) return;
  running_ = false;
  for (size_t i = 0; i < targets.size(); ++i)
    if (targets[i]) targets[i]->anchoredPosition.x = restX_[i];
  if (text) text->color = restColor_;
}

}  // namespace nimbrel::layout
