#pragma once

#include <cstdint>
#include <string>

#include "layout/game_scene.h"
#include "layout/headless_host.h"
#include "platform/scene/scene.h"

namespace nimbrel::testing {

/// The real game scene on the game's own headless host, with a seeded random source. Frames
/// advance by a fixed 1/60 s.
class GameWorld : public HeadlessHost {
 public:
  /// The headless screen is width x height pixels, as a window of that size would be.
  explicit GameWorld(uint64_t seed = 1, int width = platform::kDefaultScreenWidth,
                     int height = platform::kDefaultScreenHeight);

  /// Builds the scene (again, on the same store: a restart of the game).
  void start();
  /// Tears the scene down as closing the game would, after a focus loss.
  void stop();
  void frames(int n);
  /// Runs frames until seconds of real time have passed.
  void seconds(float s);
  /// Runs frames until the condition holds or the real seconds run out; true if it held.
  template <class F>
  bool until(F condition, float maxSeconds = 30.0f) {
    for (int i = 0; i < int(maxSeconds * 60.0f); ++i) {
      if (condition()) return true;
      frames(1);
    }
    return condition();
  }
  /// Presses and releases the pointer on the centre of a UI element, one frame each.
  void tap(platform::GameObject& element);
  /// Presses and releases the pointer at a screen point, one frame each.
  void tapAt(platform::Vec2 screen);
  /// The screen point at the centre of a UI element.
  platform::Vec2 screenPointOf(platform::GameObject& element) const;
  void focus(bool hasFocus);
  /// The first active object of the scene with that name, or nullptr.
  platform::GameObject* find(const std::string& name) const;
  /// Waits out the start-up so that the controls react.
  void waitForInput();

  SceneRoots roots;

 private:
  static platform::RunOptions window(int width, int height);

  uint64_t seed_;
};

}  // namespace nimbrel::testing
