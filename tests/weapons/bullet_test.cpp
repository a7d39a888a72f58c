#include "weapons/bullet.h"

#include <gtest/gtest.h>

#include "combat/combat_scene.h"

namespace nimbrel {
namespace {

using platform::Vec3;

class BulletTest : public ::testing::Test {
 protected:
  platform::GameObject* fire(Vec3 at, Vec3 direction, float speed) {
    platform::GameObject* o = world.spawner->getEntity(BulletType::Tricher);
    o->setPosition(at);
    o->setActive(true);
    o->getComponent<Bullet>()->setProps(direction, speed, 3);
    return o;
  }
  testing::CombatScene world;
};

TEST_F(BulletTest, FliesOnGameTimeWhateverTheBattleState) {
  platform::GameObject* o = fire({0, 0, -0.5f}, {0.6f, 0.8f, 0}, 2.0f);
  world.frames(1, 0.1f);  // its first frame starts it
  world.frames(1, 0.1f);
  EXPECT_NEAR(o->position().x, 0.6f * 2.0f * 0.2f, 1e-5f);
  EXPECT_NEAR(o->position().y, 0.8f * 2.0f * 0.2f, 1e-5f);

  GameController::state = GameState::Pause;
  Data::isGame = false;
  const Vec3 before = o->position();
  world.frames(1, 0.1f);
  EXPECT_NE(o->position(), before) << "it does not look at the battle state";

  platform::Time::setTimeScale(0.0f);
  const Vec3 held = o->position();
  world.frames(5, 0.1f);
  EXPECT_EQ(o->position(), held) << "it stands while game time does";
  platform::Time::setTimeScale(1.0f);
}

TEST_F(BulletTest, ReturnsToItsPoolOnceItLeavesTheCameraView) {
  // The view is 10 units high and 5.625 wide (540 x 960) around the camera at the origin.
  struct Case {
    Vec3 direction;
    float inside;  // distance from the centre still in view
  };
  for (const Case& c : {Case{{0, 1, 0}, 4.9f}, Case{{0, -1, 0}, 4.9f}, Case{{1, 0, 0}, 2.7f},
                        Case{{-1, 0, 0}, 2.7f}}) {
    // 0.9 units on in the last frame: past the edge by more than its sprite's reach.
    platform::GameObject* o = fire({}, c.direction, 3.0f);
    world.frames(1, 0.0f);
    o->setPosition(c.direction * c.inside);
    world.frames(1, 0.0f);
    EXPECT_TRUE(o->activeSelf());
    world.frames(1, 0.3f);
    EXPECT_FALSE(o->activeSelf()) << c.direction.x << "," << c.direction.y;
    EXPECT_EQ(world.spawner->getEntity(BulletType::Tricher), o) << "free for the next shot";
  }
}

}  // namespace
}  // namespace nimbrel
