#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace nimbrel::platform {

/// Frame times of a run, for the summary a player on a slow machine can send us.
class FrameStats {
 public:
  /// Time spent drawing within the frame under way, in seconds.
  void addDrawing(double seconds) { pendingDrawing_ += seconds; }
  /// Ends a frame of the given real time; the drawing added since the last frame is its part.
  void record(double frameSeconds);
  /// The renderer that drew the frames, as the backend names it.
  void setRenderer(std::string name) { renderer_ = std::move(name); }

  size_t frames() const { return frames_.size(); }
  /// The frame time half the frames stay within, in milliseconds; 0 without frames.
  double medianMs() const { return percentileMs(0.5); }
  /// The frame time 99 in 100 frames stay within (nearest rank), in milliseconds.
  double p99Ms() const { return percentileMs(0.99); }
  /// Drawing's share of all frame time, 0 to 1.
  double drawShare() const;
  /// The lines printed at exit, peak memory included.
  std::string summary(size_t peakBytes) const;

 private:
  double percentileMs(double p) const;

  std::vector<float> frames_;
  double total_ = 0.0;
  double drawing_ = 0.0;
  double pendingDrawing_ = 0.0;
  std::string renderer_ = "none";
};

}  // namespace nimbrel::platform
