/*
 * Condenses frame times into logarithmic bins and reads percentiles back from them. During a frame
 * addDrawing gathers drawing time, and record then closes the frame, moving that time into the
 * totals. The percentiles walk the bins from the shortest times up, so their cost depends on the
 * number of bins and not on the length of the run.
 */
#include "platform/backend/frame_stats.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "platform/base/log.h"

namespace nimbrel::platform {

namespace {
// Taken while the program's statics are set up, as early as the program itself can look.
const std::chrono::steady_clock::time_point launch = std::chrono::steady_clock::now();

constexpr double kShortestBinMs = 0.0001;
constexpr double kBinRatio = 1.004;
// Enough bins for frames up to 100 s (log(100 s / 100 ns) / log(1.004), rounded up); longer ones
// share the last.
constexpr size_t kBins = 5192;

size_t binOf(double ms) {
  // The negated test also sends NaN, zero and negative times to the first bin, as their logarithm
  // would give no usable index.
  if (!(ms > kShortestBinMs)) return 0;
  // A frame of 1 ms gives log(10000) / log(1.004), about 2307.2, and so goes into bin 2307.
  return std::min(kBins - 1, size_t(std::log(ms / kShortestBinMs) / std::log(kBinRatio)));
}
}  // namespace

FrameStats::FrameStats() : bins_(kBins) {}

void FrameStats::addDrawing(double seconds) {
  if (firstFrameMs_ < 0.0) {
    firstFrameMs_ =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - launch)
            .count();
    char text[64];
    std::snprintf(text, sizeof text, "first frame drawn, %.1f ms after the launch", firstFrameMs_);
    Log::info(text);
  }
  pendingDrawing_ += seconds;
}

void FrameStats::record(double frameSeconds) {
  const float ms = float(frameSeconds * 1000.0);
  Bin& bin = bins_[binOf(ms)];
  bin.shortestMs = bin.frames == 0 ? ms : std::min(bin.shortestMs, ms);
  bin.longestMs = bin.frames == 0 ? ms : std::max(bin.longestMs, ms);
  ++bin.frames;
  ++frames_;
  total_ += frameSeconds;
  // Capped at the frame's own time, which keeps the share at 1 or below: 20 ms of drawing in a 16
  // ms frame counts as 16.
  drawing_ += std::min(pendingDrawing_, frameSeconds);
  pendingDrawing_ = 0.0;
}

double FrameStats::drawShare() const {
  return total_ > 0.0 ? drawing_ / total_ : 0.0;
}

double FrameStats::percentileMs(double p) const {
  if (frames_ == 0) return 0.0;
  // Nearest rank, at least 1: the median of 5 frames is ceil(2.5) = 3. With 2 frames in the first
  // bin and 3 in the next, that is the second bin's shortest time.
  const uint64_t rank = std::clamp<uint64_t>(uint64_t(std::ceil(p * double(frames_))), 1, frames_);
  uint64_t before = 0;
  for (const Bin& bin : bins_) {
    if (before + bin.frames < rank) {
      before += bin.frames;
      continue;
    }
    // The frame of that rank took between the bin's shortest and longest time.
    if (rank == before + 1) return bin.shortestMs;
    if (rank == before + bin.frames) return bin.longestMs;
    return (double(bin.shortestMs) + double(bin.longestMs)) / 2.0;
  }
  return 0.0;
}

std::string FrameStats::summary(size_t peakBytes) const {
  char text[400];
  std::snprintf(text, sizeof text,
                "frames: %zu\nfirst frame drawn: %.1f ms after the launch\n"
                "frame time: median %.2f ms, 99th percentile %.2f ms\n"
                "drawing: %.1f %% of frame time\npeak memory: %.1f MB\nrenderer: %s\n",
                frames_, std::max(0.0, firstFrameMs_), medianMs(), p99Ms(), drawShare() * 100.0,
                double(peakBytes) / (1024.0 * 1024.0), renderer_.c_str());
  return text;
}

}  // namespace nimbrel::platform
