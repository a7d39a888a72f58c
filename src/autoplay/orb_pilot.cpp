#include "autoplay/orb_pilot.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "combat/enemy.h"
#include "hero/vantor.h"
#include "platform/scene/camera.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "platform/scene/time.h"
#include "weapons/bullet.h"

namespace nimbrel {

using platform::Vec2;
using platform::Vec3;

namespace {

constexpr const char* kEnemyBulletTag = "e-bullet";
// Below this share of its hit points every threatening bullet is worth catching.
constexpr double kDangerHp = 0.5;
// A bullet that would take this share of what is left is worth catching at any health.
constexpr double kHeavyHit = 0.25;
// The orb is aimed this many seconds ahead of a bullet, about the time it needs to get there.
constexpr float kLead = 0.04f;
// The headless game and the tests step at 60 frames a second; a person's hand does too.
constexpr float kFrameSeconds = 1.0f / 60.0f;

// A normal deviate from two uniform ones (Box-Muller).
float normal(platform::Random& r) {
  const float u = std::max(r.value(), 1e-6f);
  return std::sqrt(-2.0f * std::log(u)) * std::cos(6.2831853f * r.value());
}

bool onScreen(const platform::Scene& scene, Vec2 p) {
  return p.x >= 0.0f && p.y >= 0.0f && p.x <= float(scene.screenWidth()) &&
         p.y <= float(scene.screenHeight());
}

bool inDanger(int64_t damage) {
  const Vantor& hero = *Vantor::I;
  const int64_t hp = hero.getHp();
  if (hero.startHp <= 0 || hp <= 0) return false;
  return double(hp) < kDangerHp * double(hero.startHp) || double(damage) >= kHeavyHit * double(hp);
}

}  // namespace

OrbPilot::OrbPilot(const PlayerProfile& profile) : profile_(profile) {
  // A slow hand needs more frames to cross from one side of the target to the other.
  if (profile_.pointerSpeed > 0.0f)
    sweepFrames_ = std::max<int32_t>(
        SWEEP_FRAMES,
        int32_t(std::ceil(2.0f * SWEEP_REACH / (profile_.pointerSpeed * kFrameSeconds))));
}

uint64_t OrbPilot::keyOf(const platform::Object& o) {
  return uint64_t(o.slot()) << 32 | o.generation();
}

// Notes when each enemy and enemy bullet came into sight; what has gone is forgotten.
void OrbPilot::look(platform::Scene& scene) {
  if (profile_.reactionSeconds <= 0.0f) return;
  std::unordered_map<uint64_t, double> now;
  const auto keep = [&](const platform::Object& o) {
    const auto old = seen_.find(keyOf(o));
    now[keyOf(o)] = old != seen_.end() ? old->second : now_;
  };
  for (const Enemy* e : scene.findObjectsOfType<Enemy>()) keep(*e);
  for (const Bullet* b : scene.findObjectsOfType<Bullet>())
    if (b->gameObject().compareTag(kEnemyBulletTag)) keep(*b);
  seen_.swap(now);
}

bool OrbPilot::noticed(const platform::Object& o) const {
  if (profile_.reactionSeconds <= 0.0f) return true;
  const auto it = seen_.find(keyOf(o));
  return it != seen_.end() && now_ - it->second >= double(profile_.reactionSeconds);
}

// Each stroke lands somewhere near its mark. The generator is seeded from the game's own
// random source, so a seeded run repeats; a player that aims exactly never draws from it.
void OrbPilot::drawNoise(platform::Scene& scene) {
  if (profile_.aimNoise <= 0.0f) return;
  if (!noise_) noise_.emplace(scene.random().nextUInt());
  offset_ = Vec3{normal(*noise_), normal(*noise_), 0.0f} * profile_.aimNoise;
}

std::optional<Vec2> OrbPilot::aim(platform::Scene& scene) {
  ++frame_;
  if (frame_ % sweepFrames_ == 0) drawNoise(scene);
  // A gap in the frames it was asked about (the hub, a pause) leaves it seeing afresh.
  const double now = scene.time().realtime;
  if (now - now_ > 2.0 * double(kFrameSeconds)) seen_.clear();
  now_ = now;
  look(scene);
  if (!Vantor::I || !platform::Camera::main()) return std::nullopt;
  const Vec3 hero = Vantor::I->position();
  if (auto catching = guard(scene, hero)) return catching;
  return sweep(scene, hero);
}

std::optional<Vec2> OrbPilot::guard(platform::Scene& scene, Vec3 hero) {
  const Bullet* threat = nullptr;
  float nearest = THREAT_RANGE;
  for (const Bullet* b : scene.findObjectsOfType<Bullet>()) {
    if (!b->gameObject().compareTag(kEnemyBulletTag) || !noticed(*b)) continue;
    const Vec3 at = b->position();
    const Vec3 toHero = hero - at;
    if (toHero.x * b->direction.x + toHero.y * b->direction.y <= 0.0f) continue;  // flying away
    const float d = Vec3::distance2d(at, hero);
    if (d < nearest && inDanger(b->getDamage())) {
      nearest = d;
      threat = b;
    }
  }
  if (!threat) return std::nullopt;
  const Vec3 ahead = threat->position() + threat->direction * (threat->speed * kLead);
  return platform::Camera::main()->worldToScreen(ahead + offset_);
}

std::optional<Vec2> OrbPilot::sweep(platform::Scene& scene, Vec3 hero) {
  const platform::Camera& cam = *platform::Camera::main();
  // The one it can kill soonest: fewest hit points, then nearest the ship.
  const Enemy* target = nullptr;
  std::pair<int64_t, float> best{std::numeric_limits<int64_t>::max(), 0.0f};
  for (const Enemy* e : scene.findObjectsOfType<Enemy>()) {
    if (!noticed(*e)) continue;
    const std::pair<int64_t, float> rank{e->getHP(), Vec3::distance2d(e->position(), hero)};
    if (rank < best && onScreen(scene, cam.worldToScreen(e->position()))) {
      best = rank;
      target = e;
    }
  }
  if (!target) return std::nullopt;
  const float side = (frame_ / sweepFrames_) % 2 == 0 ? 1.0f : -1.0f;
  const Vec3 centre = target->position();
  // Across, unless that leaves the screen near a side edge; then up and down.
  Vec3 reach{SWEEP_REACH, 0.0f, 0.0f};
  if (!onScreen(scene, cam.worldToScreen(centre + reach)) ||
      !onScreen(scene, cam.worldToScreen(centre - reach)))
    reach = {0.0f, SWEEP_REACH, 0.0f};
  return cam.worldToScreen(centre + reach * side + offset_);
}

}  // namespace nimbrel
