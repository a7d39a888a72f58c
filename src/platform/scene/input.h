#pragma once

#include <vector>

#include "platform/base/math.h"

namespace nimbrel::platform {

/// The one pointer: the mouse or the first finger. Positions are in screen units of the
/// portrait logical canvas, origin at the bottom left, y up.
///
/// Presses, moves and releases are queued and take effect when the next frame begins, whoever
/// makes them: a backend's events and a component's synthetic pointer are seen alike.
class Input {
 public:
  void press(Vec2 screen);
  void move(Vec2 screen);
  void release(Vec2 screen);
  /// Releases where the pointer was last queued to be.
  void release() { release(latest_); }
  /// Called by the scene as a frame begins: applies what was queued since.
  void beginFrame();
  /// Called by the scene once the frame is over.
  void endFrame();

  bool pointerDown() const { return down_; }
  bool pointerHeld() const { return held_; }
  bool pointerUp() const { return up_; }
  Vec2 pointerPosition() const { return position_; }

 private:
  enum class Kind { Press, Move, Release };
  struct Event {
    Kind kind;
    Vec2 at;
  };
  void apply(const Event& e);

  std::vector<Event> queued_;
  bool down_ = false;
  bool held_ = false;
  bool up_ = false;
  Vec2 position_;
  Vec2 latest_;
};

}  // namespace nimbrel::platform
