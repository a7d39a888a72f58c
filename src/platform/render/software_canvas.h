#pragma once

#include <memory>
#include <vector>

#include "platform/base/image.h"
#include "platform/scene/ui.h"

namespace nimbrel::platform {

class Font;
class Scene;

/// An offscreen software target for measuring drawing: the engine's renderer over a scene, and
/// bare SDL_RenderCopy of one picture as the baseline to compare it with.
class SoftwareCanvas {
 public:
  SoftwareCanvas(int width, int height, const Font* font);
  ~SoftwareCanvas();
  SoftwareCanvas(const SoftwareCanvas&) = delete;
  SoftwareCanvas& operator=(const SoftwareCanvas&) = delete;

  /// Clears and draws the scene through the engine's renderer.
  void drawScene(const Scene& scene);
  /// Clears and copies the picture into each rectangle (pixels, origin top left), turned by
  /// the matching angle in degrees when angles are given, with SDL's own linear scaling.
  void drawBare(const Image& image, const std::vector<Rect>& rects,
                const std::vector<float>& angles = {});

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace nimbrel::platform
