#include "autoplay/orb_pilot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "hero/vantor.h"
#include "platform/scene/camera.h"
#include "support/game_world.h"
#include "weapons/bullet.h"

namespace nimbrel {
namespace {

using platform::Vec2;
using platform::Vec3;

struct Threat {
  const char* name;
  double hpLeft;       // share of the ship's full hit points
  double damageShare;  // the bullet's damage as a share of the hit points left
  Vec3 offset;         // where the bullet is, from the ship
  Vec3 direction;      // where it flies
  bool caught;
};

void PrintTo(const Threat& c, std::ostream* os) {
  *os << c.name;
}

class OrbPilotGuard : public ::testing::TestWithParam<Threat> {};

TEST_P(OrbPilotGuard, PutsTheOrbInTheWayOnlyWhenTheShipIsInDanger) {
  const Threat& t = GetParam();
  testing::GameWorld w;
  w.frames(2);
  Vantor& hero = *Vantor::I;
  hero.prepare();
  hero.takeDamage(hero.startHp - int64_t(double(hero.startHp) * t.hpLeft));
  const int64_t hp = hero.getHp();
  platform::GameObject* b = w.scene().createObject("EnemyBullet");
  b->setTag("e-bullet");
  b->setPosition(hero.position() + t.offset);
  auto* bullet = b->addComponent<Bullet>();
  bullet->setProps(t.direction, 4.0f, std::max<int64_t>(1, int64_t(double(hp) * t.damageShare)));

  const std::optional<Vec2> aim = OrbPilot().aim(w.scene());
  ASSERT_TRUE(aim || !t.caught);
  // Close enough that an orb there overlaps the bullet (their radii are 0.28 and 0.08).
  const Vec3 world = aim ? platform::Camera::main()->screenToWorld({aim->x, aim->y, 9.5f}) : Vec3{};
  const bool onBullet = aim && Vec3::distance2d(world, b->position()) < 0.36f;
  EXPECT_EQ(onBullet, t.caught);
}

constexpr Vec3 kAbove{0.0f, 2.0f, 0.0f};
constexpr Vec3 kDown{0.0f, -1.0f, 0.0f};

INSTANTIATE_TEST_SUITE_P(
    Cases, OrbPilotGuard,
    ::testing::Values(
        Threat{"LowOnHitPointsCatchesAnIncomingBullet", 0.4, 0.05, kAbove, kDown, true},
        Threat{"HealthyLetsALightBulletThrough", 1.0, 0.05, kAbove, kDown, false},
        Threat{"HealthyCatchesABulletThatWouldTakeAQuarter", 1.0, 0.3, kAbove, kDown, true},
        Threat{"LeavesABulletFlyingAway", 0.4, 0.05, kAbove, {0.0f, 1.0f, 0.0f}, false},
        Threat{"LeavesABulletOutOfRange", 0.4, 0.05, {0.0f, 3.0f, 0.0f}, kDown, false}),
    [](const ::testing::TestParamInfo<Threat>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace nimbrel
