#include "autoplay/orb_pilot.h"

#include <limits>
#include <utility>

#include "combat/enemy.h"
#include "hero/vantor.h"
#include "platform/scene/camera.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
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

std::optional<Vec2> OrbPilot::aim(platform::Scene& scene) {
  ++frame_;
  if (!Vantor::I || !platform::Camera::main()) return std::nullopt;
  const Vec3 hero = Vantor::I->position();
  if (auto catching = guard(scene, hero)) return catching;
  return sweep(scene, hero);
}

std::optional<Vec2> OrbPilot::guard(platform::Scene& scene, Vec3 hero) {
  const Bullet* threat = nullptr;
  float nearest = THREAT_RANGE;
  for (const Bullet* b : scene.findObjectsOfType<Bullet>()) {
    if (!b->gameObject().compareTag(kEnemyBulletTag)) continue;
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
  return platform::Camera::main()->worldToScreen(ahead);
}

std::optional<Vec2> OrbPilot::sweep(platform::Scene& scene, Vec3 hero) {
  const platform::Camera& cam = *platform::Camera::main();
  // The one it can kill soonest: fewest hit points, then nearest the ship.
  const Enemy* target = nullptr;
  std::pair<int64_t, float> best{std::numeric_limits<int64_t>::max(), 0.0f};
  for (const Enemy* e : scene.findObjectsOfType<Enemy>()) {
    const std::pair<int64_t, float> rank{e->getHP(), Vec3::distance2d(e->position(), hero)};
    if (rank < best && onScreen(scene, cam.worldToScreen(e->position()))) {
      best = rank;
      target = e;
    }
  }
  if (!target) return std::nullopt;
  const float side = (frame_ / SWEEP_FRAMES) % 2 == 0 ? 1.0f : -1.0f;
  const Vec3 centre = target->position();
  // Across, unless that leaves the screen near a side edge; then up and down.
  Vec3 reach{SWEEP_REACH, 0.0f, 0.0f};
  if (!onScreen(scene, cam.worldToScreen(centre + reach)) ||
      !onScreen(scene, cam.worldToScreen(centre - reach)))
    reach = {0.0f, SWEEP_REACH, 0.0f};
  return cam.worldToScreen(centre + reach * side);
}

}  // namespace nimbrel
