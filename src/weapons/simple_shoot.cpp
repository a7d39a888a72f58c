/*
 * Times a gun's shots and launches pooled bullets at the shooter's target. awake looks up the
 * Entity, shoot checks it and gathers time, and the virtual createBullet decides what a volley
 * looks like, so derived guns change the pattern and keep the timing. The take helpers return an
 * already active bullet, which the caller must then give its direction, speed and damage.
 */
#include "weapons/simple_shoot.h"

#include <cmath>

#include "audio/audio_controller.h"
#include "battle/battle_supply.h"
#include "platform/scene/game_object.h"
#include "platform/scene/time.h"
#include "weapons/bullet.h"

namespace nimbrel {

namespace {
constexpr float kRadToDeg = 57.29578f;
}  // namespace

void SimpleShoot::awake() {
  entity = getComponent<Entity>();
}

void SimpleShoot::setProps(BulletType newBulletType, SoundType newSoundType, int64_t damage,
                           float newBulletSpeed, float maxDelay) {
  bulletType = newBulletType;
  soundType = newSoundType;
  bulletDamage = damage;
  bulletSpeed = newBulletSpeed;
  shootDelay = maxDelay;
}

void SimpleShoot::shoot() {
  // Returning before the time is added pauses the delay without losing it.
  if (!entity || !entity->canShoot || !entity->hasTarget) return;
  delay += platform::Time::deltaTime();
  if (delay < shootDelay) return;
  createBullet();
  AudioController::play(soundType);
  // Time beyond the delay is dropped: with a delay of 0.5 and steps of 0.2, a shot comes every 0.6
  // seconds.
  delay = 0.0f;
}

void SimpleShoot::createBullet() {
  const platform::Vec3 p = position();
  const platform::Vec3 t = entity->target;
  const platform::Vec3 dir = (t - p).normalized();
  const float angle = std::atan2(t.y - p.y, t.x - p.x) * kRadToDeg;
  if (auto* obj = takeBullet(p, angle))
    if (auto* bullet = obj->getComponent<Bullet>())
      bullet->setProps(dir, bulletSpeed, bulletDamage);
}

platform::GameObject* SimpleShoot::takeBullet(const platform::Vec3& at, float rotation) {
  if (!BattleSupply::I) return nullptr;
  platform::GameObject* obj = BattleSupply::I->getEntity(bulletType);
  if (!obj) return nullptr;
  // Placed before activation, so the reused bullet does not become active at its previous
  // position.
  obj->setPosition(at);
  obj->setRotation(rotation);
  obj->setActive(true);
  return obj;
}

platform::GameObject* SimpleShoot::takeBulletAside(float offset, float rotation) {
  if (!BattleSupply::I) return nullptr;
  platform::GameObject* obj = BattleSupply::I->getEntity(bulletType);
  if (!obj) return nullptr;
  // Placed through the shooter so that its rotation and scale apply to the offset.
  obj->setParent(&gameObject(), true);
  obj->setLocalPosition({offset, 0.0f, 0.0f});
  // Detached again so that the shooter's later moves do not carry the bullet along.
  obj->setParent(nullptr, true);
  obj->setRotation(rotation);
  obj->setActive(true);
  return obj;
}

}  // namespace nimbrel
