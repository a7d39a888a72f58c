/*
 * Wraps a backend's frame function in the bookkeeping of a run. runFrame settles before the frame
 * whether it is the last and whether it is saved as a picture, since the function must know that
 * while drawing; oneFrame then counts, runs and times it. startRun must come first, as it sets the
 * baseline for the limits.
 */
#include "platform/backend/frame_loop.h"

#include <chrono>
#include <string>

#include "platform/base/log.h"

namespace nimbrel::platform {

void FrameLoop::startRun(const RunOptions& options) {
  options_ = options;
  runStart_ = frames_;
  finished_ = false;
  shotTaken_ = false;
}

bool FrameLoop::runFrame(Scene& scene, bool stopRequested, const FrameFn& frame) {
  if (finished_) return false;
  const bool stop = stopRequested || scene.quitRequested();
  if (stop) focus_.report(scene, false);
  // Numbers start at 1 in each run: if 100 frames had been counted at startRun, the first is 101 -
  // 100 = 1.
  const int64_t n = frames_ - runStart_ + 1;
  const bool last = stop || (options_.frames > 0 && n >= options_.frames);
  const bool shot = !options_.screenshotPath.empty() &&
                    (n == options_.screenshotFrame || (last && options_.screenshotFrame == 0));
  shotTaken_ = shotTaken_ || shot;
  oneFrame(scene, frame, shot);
  if (!last) return true;
  // Nothing is told twice: a stop has reported the loss already.
  focus_.report(scene, false);
  finished_ = true;
  return false;
}

bool FrameLoop::missedScreenshot() const {
  if (options_.screenshotPath.empty() || shotTaken_) return false;
  Log::error("the run ended after " + std::to_string(frames_ - runStart_) +
             " frames, before frame " + std::to_string(options_.screenshotFrame) +
             ": no screenshot was saved to " + options_.screenshotPath);
  return true;
}

void FrameLoop::frame(Scene& scene, const FrameFn& frame) {
  oneFrame(scene, frame, false);
}

void FrameLoop::oneFrame(Scene& scene, const FrameFn& frame, bool screenshot) {
  ++frames_;
  auto start = std::chrono::steady_clock::now();
  frame(screenshot);
  // Recorded after the frame function returns, so drawing time added inside it is credited to this
  // frame.
  if (options_.stats)
    options_.stats->record(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  focus_.firstFrameDone(scene);
}

}  // namespace nimbrel::platform
