/*
 * Checks that Rotator turns its object by its speed in degrees per second of game time, and that
 * DestroyEvent removes its object. Both are tested in a bare scene stepped by hand.
 */
#include "hero/rotator.h"

#include <gtest/gtest.h>

#include "hero/destroy_event.h"
#include "platform/scene/scene.h"
#include "platform/scene/time.h"

namespace nimbrel {
namespace {

class RotatorTest : public ::testing::Test {
 protected:
  RotatorTest() : scene(platform::Services{}) {}
  platform::Scene scene;
};

TEST_F(RotatorTest, PositiveSpeedsTurnClockwise) {
  for (float speed : {300.0f, -500.0f, 200.0f}) {
    auto* rotator = scene.createObject("Spinner")->addComponent<Rotator>();
    // 200 is left unset, so that round checks the default speed.
    if (speed != 200.0f) rotator->rotationSpeed = speed;
    scene.frame(0.0f);
    // Ten frames make 1 s, so a speed of 300 ends at -300 degrees, not wrapped into 0 to 360.
    for (int i = 0; i < 10; ++i) scene.frame(0.1f);
    EXPECT_NEAR(rotator->gameObject().localRotation(), -speed, 1e-3) << "speed " << speed;
    rotator->gameObject().destroy();
  }
}

TEST_F(RotatorTest, ItStandsStillWithoutGameTime) {
  auto* rotator = scene.createObject("Spinner")->addComponent<Rotator>();
  scene.frame(0.0f);
  platform::Time::setTimeScale(0.0f);
  for (int i = 0; i < 10; ++i) scene.frame(0.1f);
  EXPECT_EQ(rotator->gameObject().localRotation(), 0.0f);
  // The time scale is static, so it must be restored for later tests.
  platform::Time::setTimeScale(1.0f);
}

TEST(DestroyEventTest, RemovesItsOwnObjectAtTheEndOfTheFrame) {
  platform::Scene scene(platform::Services{});
  platform::GameObject* effect = scene.createObject("Effect");
  scene.createObject("Spark", effect);
  platform::Ref<platform::GameObject> ref = effect;
  effect->addComponent<DestroyEvent>()->destroyEvent();
  EXPECT_TRUE(ref);
  scene.frame(0.02f);
  EXPECT_FALSE(ref);
  EXPECT_TRUE(scene.roots().empty());
}

}  // namespace
}  // namespace nimbrel
