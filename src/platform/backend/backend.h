#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/backend/frame_stats.h"
#include "platform/base/image.h"
#include "platform/scene/scene.h"

namespace nimbrel::platform {

/// How a backend runs the scene.
struct RunOptions {
  /// Frames to run; 0 runs until the window is closed or the process is asked to stop.
  int64_t frames = 0;
  /// Real seconds per frame of the headless backend.
  float frameTime = 1.0f / 60.0f;
  /// Saves this frame (1-based; 0: the last one run) as PNG when the path is not empty.
  std::string screenshotPath;
  int64_t screenshotFrame = 0;
  /// Window size in screen pixels; the headless backend draws screenshots at this size.
  int width = kDefaultScreenWidth;
  int height = kDefaultScreenHeight;
  bool fullscreen = false;
  /// The window's renderer: "software", "opengl", or empty to pick by the machine.
  std::string renderer;
  /// The font file; empty: $NIMBREL_FONT or the system's.
  std::string fontPath;
  /// When set, every frame's time and drawing time are recorded there.
  FrameStats* stats = nullptr;
  /// Paints the window's icon when a window opens; empty leaves the system's.
  std::function<Image()> windowIcon;
};

/// Runs a scene's frame loop until it is done.
class Backend {
 public:
  virtual ~Backend() = default;
  /// Runs frames and returns the process exit code.
  virtual int run(Scene& scene, const RunOptions& options) = 0;
};

/// The scene's screen is the play field, a portrait logical canvas of this width; the default
/// window shows it pixel for pixel.
inline constexpr int kLogicalWidth = kDefaultScreenWidth;
/// The play field's height over its width follows the output's between these bounds; an
/// output wider or taller shows the field centred, with the sky drawn around it.
inline constexpr double kMinFieldAspect = 16.0 / 9.0;
inline constexpr double kMaxFieldAspect = 22.0 / 9.0;

/// The play field's logical height for an output of width x height pixels.
inline int logicalHeight(int width, int height) {
  double aspect = width > 0 && height > 0 ? double(height) / double(width) : kMinFieldAspect;
  aspect = std::clamp(aspect, kMinFieldAspect, kMaxFieldAspect);
  return int(std::lround(double(kLogicalWidth) * aspect));
}

/// Delivers focus to the scene only when it changes. The first completed frame counts as a
/// gain; changes reported before it take effect after it.
class FocusDelivery {
 public:
  /// The window or process reports its focus.
  void report(Scene& scene, bool focused) {
    wanted_ = focused;
    if (started_ && delivered_ != wanted_) deliver(scene, wanted_);
  }
  /// Call once the first frame has completed.
  void firstFrameDone(Scene& scene) {
    if (started_) return;
    started_ = true;
    deliver(scene, true);
    if (!wanted_) deliver(scene, false);
  }
  /// The focus the scene has been told of.
  bool focused() const { return started_ && delivered_; }
  /// True once the first frame has completed.
  bool started() const { return started_; }

 private:
  void deliver(Scene& scene, bool f) {
    delivered_ = f;
    scene.sendApplicationFocus(f);
  }
  bool started_ = false;
  bool wanted_ = true;
  bool delivered_ = false;
};

}  // namespace nimbrel::platform
