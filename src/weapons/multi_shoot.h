#pragma once

#include <cstdint>

#include "weapons/simple_shoot.h"

namespace nimbrel {

/// A gun that fires 2 or 3 parallel bullets side by side across `bulletRange`.
class MultiShoot : public SimpleShoot {
 public:
  int32_t bulletCount = 0;
  float bulletRange = 0.0f;

  /// Stores the settings; the count is limited to 2..3.
  void setProps(BulletType bulletType, SoundType soundType, int32_t bulletCount, float bulletRange,
                int64_t damage, float speed, float maxDelay);

  void createBullet() override;
};

}  // namespace nimbrel
