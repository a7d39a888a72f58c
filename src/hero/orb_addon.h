#pragma once

#include <cstdint>

#include "platform/scene/component.h"

namespace nimbrel {

/// Sits on the orb's colliding particle effect: its particles hurt enemies while the orb circles.
class OrbAddon : public platform::Component {
 public:
  /// The damage of one particle hit for an orb damage.
  static int64_t particleDamage(int64_t orbDamage);

  void onParticleCollision(platform::GameObject& other) override;
};

}  // namespace nimbrel
