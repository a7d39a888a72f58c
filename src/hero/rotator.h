#pragma once

#include "platform/scene/component.h"

namespace nimbrel {

/// Spins its object about z: a positive speed turns clockwise on screen.
class Rotator : public platform::Component {
 public:
  /// Degrees per second of game time.
  float rotationSpeed = 200.0f;

  void update() override;
};

}  // namespace nimbrel
