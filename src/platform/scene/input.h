#pragma once

#include <vector>

#include "platform/base/math.h"

namespace nimbrel::platform {

/// What keys and game controllers ask for besides the pointer. The backend makes them from its
/// devices; the UI dispatcher takes the focus ones and the game binds the rest.
enum class InputAction {
  PressFocused,
  Back,
  Pause,
  FocusNext,
  FocusPrevious,
  FocusUp,
  FocusDown,
  FocusLeft,
  FocusRight,
  ToggleSound,
};

/// The one pointer: the mouse or the first finger. Positions are in screen units of the
/// portrait logical canvas, origin at the bottom left, y up. Beside it, the held steering of
/// keys or a stick and the actions of keys and buttons.
///
/// Presses, moves, releases, steering and actions are queued and take effect when the next
/// frame begins, whoever makes them: a backend's events and a component's synthetic input are
/// seen alike.
class Input {
 public:
  void press(Vec2 screen);
  void move(Vec2 screen);
  void release(Vec2 screen);
  /// Releases where the pointer was last queued to be.
  void release() { release(latest_); }
  /// The held steering: each axis -1 to 1, y up, length at most 1; zero when let go.
  void steer(Vec2 direction);
  void act(InputAction action);
  /// Whether the pointer shows where it rests between presses (a mouse does, a finger not).
  void setPointerHovers(bool hovers) { hovers_ = hovers; }
  /// Called by the scene as a frame begins: applies what was queued since.
  void beginFrame();
  /// Called by the scene once the frame is over.
  void endFrame();

  bool pointerDown() const { return down_; }
  bool pointerHeld() const { return held_; }
  bool pointerUp() const { return up_; }
  Vec2 pointerPosition() const { return position_; }
  /// True once a press or a move has told where the pointer is.
  bool pointerKnown() const { return known_; }
  bool pointerHovers() const { return hovers_; }
  Vec2 steering() const { return steering_; }
  bool steered() const { return steering_.x != 0.0f || steering_.y != 0.0f; }
  /// The actions that arrived for this frame, in order.
  const std::vector<InputAction>& actions() const { return actions_; }
  bool acted(InputAction action) const;

 private:
  enum class Kind { Press, Move, Release, Steer, Act };
  struct Event {
    Kind kind;
    Vec2 at;
    InputAction action = InputAction::PressFocused;
  };
  void apply(const Event& e);

  std::vector<Event> queued_;
  std::vector<InputAction> actions_;
  bool down_ = false;
  bool held_ = false;
  bool up_ = false;
  bool known_ = false;
  bool hovers_ = false;
  Vec2 position_;
  Vec2 latest_;
  Vec2 steering_;
};

}  // namespace nimbrel::platform
