#include "weapons/orbicular_shoot.h"

#include <cmath>

#include "platform/scene/game_object.h"
#include "weapons/bullet.h"

namespace nimbrel {

namespace {
constexpr int32_t kTurnPerVolley = 5;
constexpr float kAimDistance = 2.0f;
}  // namespace

void OrbicularShoot::setProps(BulletType newBulletType, SoundType newSoundType,
                              int32_t newBulletCount, int64_t damage, float speed, float maxDelay) {
  SimpleShoot::setProps(newBulletType, newSoundType, damage, speed, maxDelay);
  bulletCount = newBulletCount;
}

// Angles run from +y toward +x. The aiming points lie at depth 0, so a shooter at another
// depth gets directions a little shorter than 1.
void OrbicularShoot::createBullet() {
  float a = float(angleShift);
  angleShift += kTurnPerVolley;
  const int32_t n = bulletCount;
  if (n <= 0) return;
  for (int32_t i = 0; i < n; ++i) {
    const platform::Vec3 p = position();
    const float rad = a * 3.1415927f / 180.0f;
    const platform::Vec3 q{p.x + kAimDistance * std::sin(rad), p.y + kAimDistance * std::cos(rad),
                           0.0f};
    if (auto* obj = takeBullet(p, 90.0f - a)) {
      const platform::Vec3 unit = (q - p).normalized();
      if (auto* bullet = obj->getComponent<Bullet>())
        bullet->setProps({unit.x, unit.y, 0.0f}, bulletSpeed, bulletDamage);
    }
    a += 360.0f / float(n);
  }
}

}  // namespace nimbrel
