#pragma once

#include "platform/math.h"

namespace nimbrel::platform {

/// The one pointer: the mouse or the first finger. Positions are in screen units of the
/// portrait logical canvas, origin at the bottom left, y up.
class Input {
 public:
  /// Backends report what happened since the last frame.
  void press(Vec2 screen);
  void move(Vec2 screen);
  void release(Vec2 screen);
  /// Called by the scene once the frame is over.
  void endFrame();

  bool pointerDown() const { return down_; }
  bool pointerHeld() const { return held_; }
  bool pointerUp() const { return up_; }
  Vec2 pointerPosition() const { return position_; }
  bool multiTouchEnabled() const { return multiTouch_; }
  void setMultiTouchEnabled(bool on) { multiTouch_ = on; }

 private:
  bool down_ = false;
  bool held_ = false;
  bool up_ = false;
  bool multiTouch_ = true;
  Vec2 position_;
};

}  // namespace nimbrel::platform
