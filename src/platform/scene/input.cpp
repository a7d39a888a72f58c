/*
 * Queues pointer, steering and action calls, then replays them in order when beginFrame runs, so
 * the visible state changes only there and in endFrame. latest_ follows each pointer call at once,
 * whereas position_ waits for the replay. endFrame clears the one-frame flags and actions but
 * leaves held_, position_ and steering_ as they are.
 */
#include "platform/scene/input.h"

#include <algorithm>
#include <cmath>

namespace nimbrel::platform {

void Input::press(Vec2 screen) {
  latest_ = screen;
  queued_.push_back({Kind::Press, screen});
}

void Input::move(Vec2 screen) {
  latest_ = screen;
  queued_.push_back({Kind::Move, screen});
}

void Input::release(Vec2 screen) {
  latest_ = screen;
  queued_.push_back({Kind::Release, screen});
}

void Input::steer(Vec2 direction) {
  float length = std::hypot(direction.x, direction.y);
  // Only shortens: (3, 4) has length 5 and becomes (0.6, 0.8), while (0.3, 0.4) passes unchanged.
  if (length > 1.0f) direction = {direction.x / length, direction.y / length};
  queued_.push_back({Kind::Steer, direction});
}

void Input::act(InputAction action) {
  queued_.push_back({Kind::Act, {}, action});
}

bool Input::acted(InputAction action) const {
  return std::find(actions_.begin(), actions_.end(), action) != actions_.end();
}

void Input::beginFrame() {
  for (const Event& e : queued_) apply(e);
  queued_.clear();
}

void Input::apply(const Event& e) {
  switch (e.kind) {
    case Kind::Press:
      position_ = e.at;
      known_ = true;
      down_ = true;
      held_ = true;
      break;
    case Kind::Move:
      position_ = e.at;
      known_ = true;
      break;
    case Kind::Release:
      // Without a held press a release changes nothing, not even position_.
      if (!held_) return;
      position_ = e.at;
      held_ = false;
      up_ = true;
      break;
    case Kind::Steer:
      steering_ = e.at;
      break;
    case Kind::Act:
      actions_.push_back(e.action);
      break;
  }
}

void Input::endFrame() {
  down_ = false;
  up_ = false;
  actions_.clear();
}

}  // namespace nimbrel::platform
