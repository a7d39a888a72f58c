/*
 * Turns an enemy by an angle in degrees, runs one frame and checks that the label on its child
 * object sits at its own offset from the enemy in world space, with no turn of its own.
 */
#include "animation/upright_label.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/scene/game_object.h"
#include "support/game_world.h"

namespace nimbrel {
namespace {

using testing::GameWorld;

class UprightLabelTurn : public ::testing::TestWithParam<float> {};

// However its enemy turns, the label stays level and right below it.
TEST_P(UprightLabelTurn, StaysLevelBelowItsParent) {
  GameWorld w;
  platform::GameObject* enemy = w.scene().createObject("Enemy");
  enemy->setPosition({1.0f, 2.0f, 0.0f});
  platform::GameObject* hp = w.scene().createObject("HP", enemy);
  hp->setLocalPosition({0.0f, -0.48f, -0.1f});
  auto* label = hp->addComponent<layout::UprightLabel>();
  enemy->setRotation(GetParam());
  w.frames(1);
  const platform::Vec3 p = hp->position();
  EXPECT_NEAR(p.x, 1.0f + label->offset.x, 1e-4f);
  EXPECT_NEAR(p.y, 2.0f + label->offset.y, 1e-4f);
  // remainder drops whole turns, so a rotation of 360 or -360 is as level as 0.
  EXPECT_NEAR(std::remainder(hp->rotation(), 360.0f), 0.0f, 1e-3f);
}

// 725 is two whole turns and 5 degrees.
INSTANTIATE_TEST_SUITE_P(Angles, UprightLabelTurn,
                         ::testing::Values(0.0f, 33.0f, 90.0f, 180.0f, 270.0f, -135.0f, 725.0f));

}  // namespace
}  // namespace nimbrel
