#pragma once

#include <cstdint>
#include <functional>

#include "platform/backend/backend.h"

namespace nimbrel::platform {

/// The frame loop every backend shares: counts frames, ends a run at its frame limit or on a
/// stop request, picks the frame whose picture is saved, and tells the scene of focus: the
/// first completed frame is a gain, and leaving is a loss whichever way a run ends.
class FrameLoop {
 public:
  /// Runs the scene's frame with the backend's drawing, saving the run's screenshot when asked.
  using FrameFn = std::function<void(bool screenshot)>;

  /// Starts a run of options.frames frames; the run's frame numbers count from here.
  void startRun(const RunOptions& options);
  /// One frame of the run. A stop request (the window closed, a signal, the game quitting) is
  /// a focus loss followed by this one last frame, so the game writes what it keeps on
  /// leaving. False once the run is over; the scene has then been told it lost focus.
  bool runFrame(Scene& scene, bool stopRequested, const FrameFn& frame);
  /// One frame outside any run's limits, as tests and benchmarks drive the scene.
  void frame(Scene& scene, const FrameFn& frame);

  /// The window or device reports focus here.
  FocusDelivery& focus() { return focus_; }
  const FocusDelivery& focus() const { return focus_; }
  /// Frames run since the loop was made.
  int64_t framesRun() const { return frames_; }
  /// True once the current run is over.
  bool finished() const { return finished_; }
  /// True when the run asked for a screenshot but ended before the frame that takes it (the
  /// game quit first, say); says so in the log.
  bool missedScreenshot() const;

 private:
  void oneFrame(Scene& scene, const FrameFn& frame, bool screenshot);

  RunOptions options_;
  int64_t frames_ = 0;
  int64_t runStart_ = 0;
  bool finished_ = false;
  bool shotTaken_ = false;
  FocusDelivery focus_;
};

}  // namespace nimbrel::platform
