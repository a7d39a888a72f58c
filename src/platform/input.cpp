/*
 * Turns pointer reports into down and up flags that last until endFrame, and a held state that
 * spans frames.
 */
#include "platform/input.h"

namespace nimbrel::platform {

void Input::press(Vec2 screen) {
  position_ = screen;
  down_ = true;
  held_ = true;
}

void Input::move(Vec2 screen) { position_ = screen; }

void Input::release(Vec2 screen) {
  // Without a press under way, neither the position nor the up flag changes.
  if (!held_) return;
  position_ = screen;
  held_ = false;
  up_ = true;
}

void Input::endFrame() {
  down_ = false;
  up_ = false;
}

}  // namespace nimbrel::platform
