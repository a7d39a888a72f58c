#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/scene/object.h"
#include "platform/scene/routine.h"
#include "platform/scene/time.h"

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

/// Runs the timed routines of one scene on the scene's own clock, so that a wait counts from
/// the moment it starts, in whichever callback. Walks its list by index because a routine may
/// start or stop others while it runs.
class RoutineScheduler {
 public:
  explicit RoutineScheduler(const TimeState& clock) : clock_(clock) {}
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;
  /// Destroys every routine without resuming it.
  void clear();
  /// Starts r on owner and runs it up to its first wait.
  RoutineHandle start(Component& owner, Routine r);
  void stop(const RoutineHandle& h);
  void stopAll(const Component& owner);
  /// Marks the start of a frame: what suspends from now on resumes in the next frame at soonest.
  void beginFrame() { ++frame_; }
  /// Resumes every routine whose wait is over. Called once per frame.
  void advance();
  size_t count() const { return routines_.size(); }

  // Used by the awaiters.
  static RoutineScheduler* current();
  void makeCurrent();
  static RoutineState* running();
  double gameTime() const { return clock_.time; }
  double realTime() const { return clock_.realtime; }

 private:
  void resume(const std::shared_ptr<RoutineState>& s);
  void finish(RoutineState& s);
  bool ready(const RoutineState& s) const;

  std::vector<std::shared_ptr<RoutineState>> routines_;
  const TimeState& clock_;
  uint64_t frame_ = 0;
};

}  // namespace nimbrel::platform
