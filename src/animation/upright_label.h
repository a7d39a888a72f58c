#pragma once

#include "platform/base/math.h"
#include "platform/scene/component.h"

namespace nimbrel::layout {

/// Keeps a world label upright at a fixed world offset from its parent however the parent
/// turns, so that a number under a spinning enemy still reads "20", not "0Z".
class UprightLabel : public platform::Component {
 public:
  platform::Vec3 offset{0.0f, -0.48f, -0.1f};
  void onEnable() override { place(); }
  void lateUpdate() override { place(); }
  void place();
};

}  // namespace nimbrel::layout
