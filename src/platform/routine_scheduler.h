#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/object.h"
#include "platform/routine.h"

namespace nimbrel::platform {

class Component;

/// What a suspended routine waits for.
struct RoutineState {
  enum class Wait { None, Frame, GameTime, RealTime, Other };
  Routine::Handle coroutine;
  Ref<Component> owner;
  Component* ownerRaw = nullptr;  // for stopping by owner even while the owner is dying
  Wait wait = Wait::None;
  double wakeAt = 0.0;
  std::shared_ptr<RoutineState> awaited;
  uint64_t suspendedFrame = 0;
  bool running = false;  // inside resume()
  bool done = false;
};

/// Runs the timed routines of one scene. Walks its list by index because a routine may start
/// or stop others while it runs.
class RoutineScheduler {
 public:
  ~RoutineScheduler();
  /// Destroys every routine without resuming it.
  void clear();
  /// Starts r on owner and runs it up to its first wait.
  RoutineHandle start(Component& owner, Routine r);
  void stop(const RoutineHandle& h);
  void stopAll(const Component& owner);
  /// Marks the start of a frame: what suspends from now on resumes in the next frame at soonest.
  void beginFrame() { ++frame_; }
  /// Resumes every routine whose wait is over. Called once per frame.
  void advance(double gameTime, double realTime);
  size_t count() const { return routines_.size(); }

  // Used by the awaiters.
  static RoutineScheduler* current();
  void makeCurrent();
  static RoutineState* running();
  double gameTime() const { return gameTime_; }
  double realTime() const { return realTime_; }
  void setClock(double gameTime, double realTime) {
    gameTime_ = gameTime;
    realTime_ = realTime;
  }

 private:
  void resume(const std::shared_ptr<RoutineState>& s);
  void finish(RoutineState& s);
  bool ready(const RoutineState& s) const;

  std::vector<std::shared_ptr<RoutineState>> routines_;
  uint64_t frame_ = 0;
  double gameTime_ = 0.0;
  double realTime_ = 0.0;
};

}  // namespace nimbrel::platform
