#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace nimbrel::platform {

/// Frame times of a run, for the summary a player on a slow machine can send us. Memory stays
/// the same however long the run: frame times are counted in bins 0.4 % wide (from 100 ns to
/// 100 s), each of which also keeps the shortest and longest time it holds.
class FrameStats {
 public:
  FrameStats();

  /// Time spent drawing within the frame under way, in seconds. The first drawing ends the
  /// start-up: it is logged at once ("first frame drawn"), with the time since the launch.
  void addDrawing(double seconds);
  /// Ends a frame of the given real time; the drawing added since the last frame is its part.
  void record(double frameSeconds);
  /// The renderer that drew the frames, as the backend names it.
  void setRenderer(std::string name) { renderer_ = std::move(name); }

  size_t frames() const { return frames_; }
  /// The frame time half the frames stay within, in milliseconds; 0 without frames. Exact when
  /// the frames of its bin all took the same time, otherwise within 0.2 %.
  double medianMs() const { return percentileMs(0.5); }
  /// The frame time 99 in 100 frames stay within (nearest rank), in milliseconds, as exact as
  /// the median.
  double p99Ms() const { return percentileMs(0.99); }
  /// Milliseconds from the launch (this program's static set-up, which follows the loading
  /// of its libraries) to the end of the first drawing; negative before it.
  double firstFrameMs() const { return firstFrameMs_; }
  /// Drawing's share of all frame time, 0 to 1.
  double drawShare() const;
  /// The lines printed at exit, peak memory included.
  std::string summary(size_t peakBytes) const;

 private:
  struct Bin {
    uint64_t frames = 0;
    float shortestMs = 0.0f;
    float longestMs = 0.0f;
  };
  double percentileMs(double p) const;

  std::vector<Bin> bins_;
  size_t frames_ = 0;
  double total_ = 0.0;
  double drawing_ = 0.0;
  double pendingDrawing_ = 0.0;
  double firstFrameMs_ = -1.0;
  std::string renderer_ = "none";
};

}  // namespace nimbrel::platform
