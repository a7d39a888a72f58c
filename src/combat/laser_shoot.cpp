/*
 * Fires a continuous beam at the enemy's target. The first shoot call with a target and permission
 * to fire creates the impacts and the looping sound; later calls only redraw and deal damage.
 * Losing either condition, or being disabled, tears everything down, with isLaserActive keeping
 * setup and teardown paired.
 */
#include "combat/laser_shoot.h"

#include "audio/audio_controller.h"
#include "common/resource_paths.h"
#include "hero/vantor.h"
#include "platform/scene/scene.h"

namespace nimbrel {

namespace {
constexpr float kImpactShortfall = 0.2f;
constexpr size_t kTargetImpact = 1;
}  // namespace

void LaserShoot::awake() {
  entity = getComponent<Entity>();
  line = getComponent<platform::LineRenderer>();
}

void LaserShoot::setPrors(SoundType newSoundType, int64_t newDamage) {
  soundType = newSoundType;
  damage = newDamage;
}

void LaserShoot::shoot() {
  if (entity && entity->canShoot && entity->hasTarget) {
    if (!isLaserActive) {
      createLaser();
      playShootFX(soundType, gameObject());
    }
    drawLaser();
    drawImpact();
    // There is no delay between hits: damage lands on every call, so on each physics step that
    // drives the actor.
    if (Vantor::I) Vantor::I->takeDamage(damage);
  } else if (isLaserActive) {
    destroyLaser();
    destroyLaserAFX();
  }
}

// A disabled enemy may get no further shoot call to end its beam, for example after a kill, so the
// cleanup happens here too.
void LaserShoot::onDisable() {
  if (!isLaserActive) return;
  destroyLaser();
  destroyLaserAFX();
}

void LaserShoot::createLaser() {
  for (auto& impact : impactEffects)
    impact = scene().instantiate(resource_paths::IMPACT_LASER_EFFECT, &gameObject());
  isLaserActive = true;
}

void LaserShoot::playShootFX(SoundType sound, platform::GameObject& shooter) {
  laserSound = AudioController::playLoop(sound, &shooter);
}

void LaserShoot::drawLaser() {
  if (!line) return;
  line->setPosition(0, position());
  line->setPosition(1, entity->target);
}

void LaserShoot::drawImpact() {
  const platform::Vec3 t = entity->target;
  const platform::Vec3 p = position();
  // Pulls the impact back from the target towards the enemy: target at x 0 and enemy at x 2 puts
  // it at x 0.2.
  enemyImpactPos = t + (p - t).normalized() * kImpactShortfall;
  enemyImpactRot = gameObject().rotation() - 180.0f;
  if (auto* impact = impactEffects[kTargetImpact].get()) {
    impact->setPosition(enemyImpactPos);
    impact->setRotation(enemyImpactRot);
  }
}

void LaserShoot::destroyLaser() {
  for (auto& impact : impactEffects) {
    if (impact) impact->destroy();
    impact.reset();
  }
  if (line) {
    // Both ends on one point leave a line of zero length, so the renderer can stay in place for
    // the next beam.
    line->setPosition(0, {});
    line->setPosition(1, {});
  }
  isLaserActive = false;
}

void LaserShoot::destroyLaserAFX() {
  if (laserSound) laserSound->destroy();
  laserSound.reset();
}

}  // namespace nimbrel
