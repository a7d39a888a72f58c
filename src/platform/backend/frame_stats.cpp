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
}  // namespace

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
  frames_.push_back(float(frameSeconds));
  total_ += frameSeconds;
  drawing_ += std::min(pendingDrawing_, frameSeconds);
  pendingDrawing_ = 0.0;
}

double FrameStats::drawShare() const {
  return total_ > 0.0 ? drawing_ / total_ : 0.0;
}

double FrameStats::percentileMs(double p) const {
  if (frames_.empty()) return 0.0;
  std::vector<float> sorted = frames_;
  size_t rank = size_t(std::ceil(p * double(sorted.size())));
  size_t at = std::clamp<size_t>(rank, 1, sorted.size()) - 1;
  std::nth_element(sorted.begin(), sorted.begin() + ptrdiff_t(at), sorted.end());
  return double(sorted[at]) * 1000.0;
}

std::string FrameStats::summary(size_t peakBytes) const {
  char text[400];
  std::snprintf(text, sizeof text,
                "frames: %zu\nfirst frame drawn: %.1f ms after the launch\n"
                "frame time: median %.2f ms, 99th percentile %.2f ms\n"
                "drawing: %.1f %% of frame time\npeak memory: %.1f MB\nrenderer: %s\n",
                frames_.size(), std::max(0.0, firstFrameMs_), medianMs(), p99Ms(),
                drawShare() * 100.0, double(peakBytes) / (1024.0 * 1024.0), renderer_.c_str());
  return text;
}

}  // namespace nimbrel::platform
