#pragma once

#include <memory>
#include <string>

#include "platform/backend/backend.h"
#include "platform/backend/frame_loop.h"
#include "platform/base/image.h"

namespace nimbrel::platform {

class Font;
class Renderer;

/// Runs the frame loop without a window, on a fixed frame time. Draws only when a picture is
/// asked for, on an offscreen software renderer made then. Tests and benchmarks drive it
/// frame by frame with step().
class HeadlessBackend final : public Backend {
 public:
  /// Opens the font (throws std::runtime_error naming the paths searched when it is missing).
  explicit HeadlessBackend(RunOptions options = {});
  ~HeadlessBackend() override;
  HeadlessBackend(const HeadlessBackend&) = delete;
  HeadlessBackend& operator=(const HeadlessBackend&) = delete;

  /// Runs options.frames frames (0: until SIGINT or SIGTERM); a stop request gives a focus
  /// loss and one more frame. Returns 0, or 1 when the screenshot asked for was not saved.
  int run(Scene& scene, const RunOptions& options) override;
  /// Runs n frames; the first frame of the backend ends with a focus gain.
  void step(Scene& scene, int n = 1);
  /// Reports a focus change, as the device would.
  void setFocus(Scene& scene, bool focused);
  /// Gives the scene its screen before it is built, as a window would.
  void attach(Scene& scene) const { applyScreenSize(scene); }
  /// A new window size, as a player's resize gives one; the next frame has its screen.
  void resize(int width, int height) {
    options_.width = width;
    options_.height = height;
  }
  /// The focus the scene has been told of.
  bool focused() const { return loop_.focus().focused(); }
  /// Asks run() to stop as a signal would; safe from a signal handler.
  static void requestStop();
  /// Frames run since the backend was made.
  int64_t framesRun() const { return loop_.framesRun(); }

  /// Draws the scene as it stands and returns the picture.
  Image capture(Scene& scene);
  /// Draws the scene as it stands and saves it as PNG; false when it cannot.
  bool screenshot(Scene& scene, const std::string& path);
  /// The font that measures and draws the scene's texts.
  const Font& font() const { return *font_; }
  /// The offscreen renderer, once a picture has been asked for.
  const Renderer* renderer() const;

 private:
  struct Offscreen;
  void applyScreenSize(Scene& scene) const;
  void sceneFrame(Scene& scene);
  Offscreen& offscreen(Scene& scene);

  RunOptions options_;
  std::unique_ptr<Font> font_;
  std::unique_ptr<Offscreen> offscreen_;
  FrameLoop loop_;
};

}  // namespace nimbrel::platform
