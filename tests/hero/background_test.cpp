/*
 * Tests how the battle background fits the camera's view and picks its gradient colours by level.
 * The fixture builds a scene with a fixed screen size, camera and random seed; each test then
 * creates backgrounds, which read the stored level as they become active and write their colours
 * into the material they were given. The odds of the four colour rows are also sampled directly,
 * without creating an object.
 */
#include "hero/background.h"

#include <gtest/gtest.h>

#include <array>

#include "platform/base/clock.h"
#include "platform/render/material.h"
#include "platform/render/sprite_renderer.h"
#include "platform/scene/camera.h"
#include "platform/scene/scene.h"
#include "platform/store/memory_settings_store.h"

namespace nimbrel {
namespace {

using platform::Color;
using platform::GameObject;

class BackgroundTest : public ::testing::Test {
 protected:
  BackgroundTest() : scene(services()) {
    // Values published by an earlier test live in statics, so they are cleared before each new
    // scene.
    Background::resetStatics();
    scene.setScreenSize(1080, 1920);
    scene.random().setSeed(9);
    GameObject* cam = scene.createObject("Main Camera");
    cam->setPosition({0.0f, 0.0f, -10.0f});
    cam->addComponent<platform::Camera>()->orthographicSize = 5.0f;
  }

  platform::Services services() {
    platform::Services s;
    s.store = &store;
    s.clock = &clock;
    return s;
  }

  platform::MaterialPtr makeBackground() {
    auto material = platform::Material::make("gradient", platform::Material::Kind::Gradient);
    GameObject* o = scene.createObject("Background");
    // The object stays inactive while it is put together, so the background first wakes with its
    // renderer and material in place.
    o->setActive(false);
    o->addComponent<platform::SpriteRenderer>()->material = material;
    o->addComponent<Background>();
    o->setActive(true);
    background = o;
    return material;
  }

  // The store and clock are declared before the scene because it is constructed with pointers to
  // them; members are also destroyed in reverse, so the scene goes first.
  platform::MemorySettingsStore store;
  platform::FakeClock clock;
  platform::Scene scene;
  platform::Ref<GameObject> background;
};

TEST_F(BackgroundTest, ItCoversTheViewAndPublishesItsRatio) {
  makeBackground();
  EXPECT_FLOAT_EQ(Background::ratio, 1.7777778f);
  // An orthographic size of 5 makes the view 10 high and 10 / 1.7777778 = 5.625 wide; the expected
  // scale is one unit more each way.
  EXPECT_EQ(background->localScale(), (platform::Vec3{6.625f, 11.0f, 1.0f}));
}

TEST_F(BackgroundTest, UpToLevelFiveTheFirstColoursShow) {
  for (int32_t level : {0, 1, 5}) {
    // The level must be stored before the background is made, since its colours are settled on
    // activation.
    store.setInt("GameLevel", level);
    auto material = makeBackground();
    EXPECT_EQ(material->getColor("_ColorTop"), Color::rgba8(44, 58, 154, 255)) << level;
    EXPECT_EQ(material->getColor("_ColorBot"), Color::rgba8(20, 27, 99, 255)) << level;
    background->destroy();
  }
}

TEST_F(BackgroundTest, FromLevelSixTheRowIsDrawnThirtyThirtyTwentyTwenty) {
  std::array<int, 4> rows{};
  const int draws = 4000;
  for (int i = 0; i < draws; ++i) ++rows[size_t(Background::colorRow(6))];
  const std::array<double, 4> share{0.3, 0.3, 0.2, 0.2};
  // With 4000 draws a share of 0.3 strays by about 0.007 as a standard deviation, so the 0.03
  // margin is roughly four of them.
  for (size_t r = 0; r < 4; ++r)
    EXPECT_NEAR(rows[r] / double(draws), share[r], 0.03) << "row " << r;
  for (int i = 0; i < 100; ++i) EXPECT_EQ(Background::colorRow(5), 0);
}

TEST_F(BackgroundTest, EveryRowHasItsColourPair) {
  const std::array<std::array<Color, 2>, 4> expected{{
      {Color::rgba8(44, 58, 154), Color::rgba8(20, 27, 99)},
      {Color::rgba8(79, 50, 164), Color::rgba8(44, 20, 111)},
      {Color::rgba8(0, 79, 66), Color::rgba8(4, 48, 41)},
      {Color::rgba8(79, 22, 113), Color::rgba8(52, 11, 75)},
  }};
  store.setInt("GameLevel", 50);
  std::array<bool, 4> seen{};
  // A row with a share of 0.2 is missed by all 60 draws with a chance of 0.8^60, about one in
  // 650,000.
  for (int i = 0; i < 60; ++i) {
    auto material = makeBackground();
    const Color top = material->getColor("_ColorTop");
    bool matched = false;
    for (size_t r = 0; r < 4; ++r)
      if (top == expected[r][0]) {
        EXPECT_EQ(material->getColor("_ColorBot"), expected[r][1]) << "row " << r;
        seen[r] = matched = true;
      }
    EXPECT_TRUE(matched);
    background->destroy();
  }
  for (size_t r = 0; r < 4; ++r) EXPECT_TRUE(seen[r]) << "row " << r;
}

}  // namespace
}  // namespace nimbrel
