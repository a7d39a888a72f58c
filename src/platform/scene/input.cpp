#include "platform/scene/input.h"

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

void Input::beginFrame() {
  for (const Event& e : queued_) apply(e);
  queued_.clear();
}

void Input::apply(const Event& e) {
  switch (e.kind) {
    case Kind::Press:
      position_ = e.at;
      down_ = true;
      held_ = true;
      break;
    case Kind::Move:
      position_ = e.at;
      break;
    case Kind::Release:
      if (!held_) return;
      position_ = e.at;
      held_ = false;
      up_ = true;
      break;
  }
}

void Input::endFrame() {
  down_ = false;
  up_ = false;
}

}  // namespace nimbrel::platform
