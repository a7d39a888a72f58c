#pragma once

#include <cstdint>

namespace nimbrel::platform {

/// The scene's clocks. Game time is real time times the time scale; physics runs in fixed
/// steps of game time.
struct TimeState {
  float deltaTime = 0.0f;          // game-time step of this frame (the fixed step in physics)
  float unscaledDeltaTime = 0.0f;  // real-time step of this frame
  double time = 0.0;               // game time since the scene started
  double realtime = 0.0;           // real time since the scene started
  float timeScale = 1.0f;
  float fixedDeltaTime = 0.02f;
  float maximumDeltaTime = 1.0f / 3.0f;  // longest real step a frame turns into game time
  int64_t frameCount = 0;
  bool inFixedStep = false;
};

/// Reads the clocks of the current scene.
class Time {
 public:
  static float deltaTime();
  static float unscaledDeltaTime();
  static double time();
  static double realtime();
  static float timeScale();
  /// The global time scale; 0 stops game time and physics.
  static void setTimeScale(float scale);
  static float fixedDeltaTime();
  static int64_t frameCount();
};

}  // namespace nimbrel::platform
