/*
 * Fires a volley of bullets that start side by side and share one direction, taken from the
 * shooter's centre to its target, so they fly parallel instead of meeting there. Timing and sound
 * stay with SimpleShoot, whose shoot calls createBullet.
 */
#include "weapons/multi_shoot.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/game_object.h"
#include "weapons/bullet.h"

namespace nimbrel {

namespace {
constexpr float kRadToDeg = 57.29578f;
}  // namespace

void MultiShoot::setProps(BulletType newBulletType, SoundType newSoundType, int32_t newBulletCount,
                          float newBulletRange, int64_t damage, float speed, float maxDelay) {
  SimpleShoot::setProps(newBulletType, newSoundType, damage, speed, maxDelay);
  // The lower limit also keeps the divisor n - 1 in createBullet above zero.
  bulletCount = std::clamp(newBulletCount, 2, 3);
  bulletRange = newBulletRange;
}

void MultiShoot::createBullet() {
  const platform::Vec3 p = position();
  const platform::Vec3 t = entity->target;
  const platform::Vec3 dir = (t - p).normalized();
  const float angle = std::atan2(t.y - p.y, t.x - p.x) * kRadToDeg;
  const int32_t n = bulletCount;
  const float r = bulletRange;
  // Even counts sit in the middles of n equal slots; odd counts span the whole width.
  float offset = n % 2 == 0 ? -r / 2.0f + r / (2.0f * float(n)) : -r / 2.0f;
  // With a range of 6, two bullets start at -1.5 and 1.5, three at -3, 0 and 3.
  const float step = n % 2 == 0 ? r / float(n) : r / float(n - 1);
  for (int32_t i = 0; i < n; ++i, offset += step)
    if (auto* obj = takeBulletAside(offset, angle))
      if (auto* bullet = obj->getComponent<Bullet>())
        bullet->setProps(dir, bulletSpeed, bulletDamage);
}

}  // namespace nimbrel
