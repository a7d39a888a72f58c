#pragma once

#include <array>
#include <cstdint>

#include "platform/base/math.h"
#include "platform/base/static_reset.h"
#include "platform/scene/component.h"

namespace nimbrel {

/// Sizes the background to the camera view, publishes the view's aspect ratio and picks the
/// background's colour pair. A window can change shape while it shows: the size and ratio
/// follow, as they would have been for the new shape from the start.
class Background : public platform::Component {
 public:
  /// Height over width of the view; set when the background is created and when the view
  /// changes shape, before the frame's routines run.
  inline static float ratio = 0.0f;
  /// Top and bottom colour of each row, 8-bit RGBA.
  struct ColorPair {
    int top[4];
    int bot[4];
  };
  static const std::array<ColorPair, 4> colors;
  static void resetStatics();
  inline static const platform::StaticReset staticReset_{&resetStatics};

  /// The colour row for a saved game level; draws from the scene's random source above level 5.
  static int colorRow(int32_t gameLevel);

  void awake() override;
  void update() override;

 private:
  void fitToView();
  int fittedWidth_ = 0;
  int fittedHeight_ = 0;
};

}  // namespace nimbrel
