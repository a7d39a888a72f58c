#pragma once

#include <cstdint>

#include "battle/damage_tally.h"
#include "battle/entity.h"
#include "platform/base/static_reset.h"

namespace nimbrel {

/// An enemy as the ship, the orb and their guns see it: it is hit by a source, hurts what it
/// rams, and its deaths are counted. The enemy kinds build on it.
class Foe : public Entity {
 public:
  /// Deaths in the current battle.
  inline static int32_t kills = 0;
  /// Puts the kill count back to 0.
  static void resetStatics() { kills = 0; }
  inline static const platform::StaticReset staticReset_{&resetStatics};

  /// takeDamage, counting the hit points it removes under source.
  virtual void takeDamageFrom(DamageSource source, int64_t damage) = 0;
  /// Damage of its weapon or its ram, fixed when the object was created.
  virtual int64_t getDamage() const = 0;
};

}  // namespace nimbrel
