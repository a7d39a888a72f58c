#pragma once

#include <cstdint>

#include "weapons/multi_shoot.h"

namespace nimbrel {

/// A gun that fires a ring of `bulletCount` bullets, turned 5 degrees further every volley.
class OrbicularShoot : public MultiShoot {
 public:
  int32_t angleShift = 0;

  /// Stores the settings; the count is not limited.
  void setProps(BulletType bulletType, SoundType soundType, int32_t bulletCount, int64_t damage,
                float speed, float maxDelay);

  void createBullet() override;
};

}  // namespace nimbrel
