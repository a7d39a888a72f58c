/*
 * Switches the orb between circling its orbit and flying freely under a finger, keys or a stick.
 * The parent is the state: with the orbit centre as parent the orb is carried round by the
 * centre's Rotator, without a parent it is free. update() makes that choice each frame, with a
 * fresh click handled first, then the pointer, then steering, and sends a free orb home once no
 * input holds it. Upgrades change the saved spin and the gradient.
 */
#include "hero/orb.h"

#include <algorithm>
#include <cmath>

#include "audio/audio_controller.h"
#include "battle/battle_control.h"
#include "battle/clickable_area.h"
#include "common/resource_paths.h"
#include "common/saturating_math.h"
#include "common/tags.h"
#include "economy/data.h"
#include "economy/save_keys.h"
#include "hero/rotator.h"
#include "hero/vantor.h"
#include "platform/scene/camera.h"
#include "platform/scene/scene.h"
#include "platform/scene/services.h"
#include "platform/scene/time.h"

namespace nimbrel {

using platform::GameObject;
using platform::ParticleSystem;
using platform::Vec3;

namespace {
constexpr float kDegToRad = 3.14159265f / 180.0f;
}  // namespace

void Orb::resetStatics() {
  I.reset();
  isFollowing = false;
}

void Orb::awake() {
  if (!I) I = this;
}

// The orb has to be on its orbit first, because setOrbitSpeed() finds the Rotator through the
// parent.
void Orb::start() {
  backToOrbit(true);
  loadGragient(platform::store().getInt(save_keys::ORB_LEVEL, 0));
  setOrbitSpeed(float(platform::store().getInt(save_keys::ORB_SPEED, 0)));
}

void Orb::prepare() {
  Data::orbDamage = platform::store().getLong(save_keys::ORB, 0);
}

void Orb::update() {
  GameObject& self = gameObject();
  const bool active =
      !Vantor::isDestroying && Data::isGame && BattleControl::state != GameState::Pause;
  // Outside a running battle input is ignored, and an orb caught in free flight goes home at the
  // minimum radius.
  if (!active) {
    if (!self.parent()) backToOrbit(true);
    return;
  }
  // The click is consumed here and only detaches the orb; followTouch() takes over from the next
  // update while the pointer is held.
  if (ClickableArea::isClicked) {
    ClickableArea::isClicked = false;
    self.setParent(nullptr, true);
    return;
  }
  const platform::Input& input = scene().input();
  if (input.pointerHeld()) {
    // A press that began outside the play area leaves the orb on its orbit.
    if (!self.parent()) followTouch();
    return;
  }
  if (input.pointerUp()) {
    isFollowing = false;
    if (!self.parent()) backToOrbit(false);
  }
  // Held keys or a stick free the orb as a held finger does; letting go sends it home.
  if (input.steered()) {
    if (self.parent()) self.setParent(nullptr, true);
    steered_ = true;
    isFollowing = true;
    followSteering(input.steering());
    return;
  }
  // Runs on the first update that gets here after steering stops. Clearing isFollowing lets the
  // code below send the orb back to its orbit.
  if (steered_) {
    steered_ = false;
    isFollowing = false;
  }
  if (isFollowing || ClickableArea::isClicked) return;
  if (!self.parent()) backToOrbit(false);
}

void Orb::followTouch() {
  isFollowing = true;
  const platform::Camera* cam = platform::Camera::main();
  if (!cam) return;
  const platform::Vec2 screen = scene().input().pointerPosition();
  const Vec3 world = cam->screenToWorld({screen.x, screen.y, DIST_FROM_CAMERA});
  // The exponential makes the approach independent of the frame rate: at 60 frames per second one
  // step covers 1 - e^(-50/60), about 57% of the remaining way.
  const float fraction = 1.0f - std::exp(-SPEED * platform::Time::deltaTime());
  setPosition(Vec3::lerp(position(), world, fraction));
}

void Orb::followSteering(platform::Vec2 steering) {
  const float step = KEY_SPEED * platform::Time::deltaTime();
  Vec3 p = position();
  p.x += steering.x * step;
  p.y += steering.y * step;
  if (const platform::Camera* cam = platform::Camera::main()) {
    const Vec3 low = cam->screenToWorld({0.0f, 0.0f, DIST_FROM_CAMERA});
    const Vec3 high = cam->screenToWorld(
        {float(platform::Screen::width()), float(platform::Screen::height()), DIST_FROM_CAMERA});
    // The corners are sorted on each axis because std::clamp needs its lower bound not to exceed
    // the upper one.
    p.x = std::clamp(p.x, std::min(low.x, high.x), std::max(low.x, high.x));
    p.y = std::clamp(p.y, std::min(low.y, high.y), std::max(low.y, high.y));
  }
  setPosition(p);
}

void Orb::backToOrbit(bool isMinRadius) {
  GameObject* centre = orbit.get();
  if (!centre) return;
  // The new place is chosen from world positions but set as a local one, so the centre is turned
  // back to zero first; otherwise its spin would carry the orb into another quarter.
  centre->setRotation(0.0f);
  gameObject().setParent(centre, true);
  gameObject().setLocalPosition(getRandomPositionOnCircleEdge(isMinRadius));
  gameObject().setLocalRotation(0.0f);
  gameObject().setLocalScale({1.0f, 1.0f, 1.0f});
}

// Picks the quarter by comparing orb and centre, then a random whole degree in it. An orb 3 left
// of and 4 above the centre gets angles from 90 degrees up, and its distance of 5 is clamped to 4.
// Equal coordinates count as left or below.
Vec3 Orb::getRandomPositionOnCircleEdge(bool isMinRadius) {
  const Vec3 o = position();
  const Vec3 c = orbit ? orbit->position() : Vec3{};
  int32_t lower = 0;
  if (o.x > c.x)
    lower = o.y > c.y ? 0 : 270;
  else
    lower = o.y > c.y ? 90 : 180;
  const int32_t theta = platform::random().range(lower, lower + 91);
  const float r = isMinRadius
                      ? MIN_ORBIT_RADIUS
                      : std::clamp(Vec3::distance2d(o, c), MIN_ORBIT_RADIUS, MAX_ORBIT_RADIUS);
  const float rad = float(theta) * kDegToRad;
  return {r * std::cos(rad), r * std::sin(rad), 0.0f};
}

void Orb::fix(bool useUnscaledTime) {
  GameObject* effects = gameObject().child(0);
  if (!effects) return;
  // The effects are switched together, so the first one already set means all are.
  for (ParticleSystem* ps : effects->getComponentsInChildren<ParticleSystem>()) {
    if (ps->useUnscaledTime == useUnscaledTime) return;
    ps->useUnscaledTime = useUnscaledTime;
  }
}

void Orb::loadGragient(int32_t lvl) {
  // Ten levels share one gradient: level 57 gives index 5, while 100 and everything above give 10.
  // An index outside the list leaves the current gradient in place.
  const int32_t index = lvl > MAX_SKIN_LVL ? 10 : lvl / 10;
  if (index < 0 || size_t(index) >= gradients.size()) return;
  GameObject* effects = gameObject().child(0);
  GameObject* colour = effects ? effects->child(5) : nullptr;
  if (auto* ps = colour ? colour->getComponent<ParticleSystem>() : nullptr)
    ps->colorOverLifetime = gradients[size_t(index)];
}

void Orb::setOrbitSpeed(float speed) {
  GameObject* centre = gameObject().parent();
  if (auto* rotator = centre ? centre->getComponent<Rotator>() : nullptr)
    rotator->rotationSpeed = speed;
}

void Orb::upgrade() {
  auto& store = platform::store();
  if (store.getInt(save_keys::ORB_LEVEL, 0) <= 250) {
    // Each upgrade up to level 250 takes 36 off the saved speed, so three upgrades from 0 give
    // -108, which Rotator turns counter-clockwise. The sum is made in 64 bits and then clamped, so
    // it cannot overflow.
    const int32_t speed = clampToInt32(int64_t(store.getInt(save_keys::ORB_SPEED, 0)) - 36);
    store.setInt(save_keys::ORB_SPEED, speed);
    store.save();
    setOrbitSpeed(float(speed));
  }
  scene().instantiate(resource_paths::ORB_UPGRADE, gameObject().parent());
  AudioController::play(SoundType::CardUpgrade);
  const int32_t level = store.getInt(save_keys::ORB_LEVEL, 0);
  // The saved level is already the new one, so the gradient changes on reaching 10, 20 and so on
  // up to 100.
  if (level <= MAX_SKIN_LVL && level % 10 <= 0) {
    loadGragient(level);
    AudioController::play(SoundType::CardUpgradeX5);
  }
}

// Drops a click not yet consumed, so it cannot detach the orb when it is enabled again.
void Orb::onDisable() {
  ClickableArea::isClicked = false;
}

void Orb::onTriggerEnter(GameObject& other) {
  if (other.compareTag(tags::ENEMY_BULLET)) other.setActive(false);
}

}  // namespace nimbrel
