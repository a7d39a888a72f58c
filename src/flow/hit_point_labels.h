#pragma once

#include <vector>

#include "platform/base/math.h"
#include "platform/scene/component.h"

namespace nimbrel {

/// Keeps the enemies' hit-point labels readable in a crowd: where two would overlap, the one
/// nearer the ship (lower on the screen) shows and the other waits until they part. Numbers
/// drawn over each other read as a third, wrong number; one of them missing for a moment
/// misleads nobody.
class HitPointLabels : public platform::Component {
 public:
  /// A label's extent in world units.
  struct Box {
    platform::Vec2 centre;
    platform::Vec2 half;
  };
  /// Share of the line height one glyph takes across (bold digits, with a little room).
  static constexpr float GLYPH_WIDTH = 0.7f;

  /// Which boxes show: the lowest first, then each one that overlaps none shown.
  static std::vector<bool> shown(const std::vector<Box>& boxes);

  void lateUpdate() override;
};

}  // namespace nimbrel
