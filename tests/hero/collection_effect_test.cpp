/*
 * Checks the coins that CollectionEffect::create scatters: how many appear, where they start, how
 * long they fly and which target they hold. The tests create coins, step the scene by hand with
 * scene.frame and read the coins back through coins(). Two static values steer them:
 * CollectionEffect::endMarker, the target of the latest create call, and GameController::state,
 * which holds them still in a pause. So the order of create calls, state changes and frames
 * decides the result.
 */
#include "hero/collection_effect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "combat/combat_scene.h"
#include "combat/spawner.h"
#include "flow/game_controller.h"
#include "platform/scene/scene.h"

namespace nimbrel {
namespace {

using platform::GameObject;
using platform::Vec3;

class CollectionEffectTest : public ::testing::Test {
 protected:
  CollectionEffectTest() : scene(world.scene) {}

  std::vector<CollectionEffect*> coins() const {
    std::vector<CollectionEffect*> out;
    for (auto* c : scene.findObjectsOfType<CollectionEffect>(true))
      if (!c->gameObject().destroying()) out.push_back(c);
    return out;
  }
  void clearCoins() {
    for (auto* c : coins()) c->gameObject().destroy();
    // destroy() takes effect with a frame; a length of zero removes the coins without moving game
    // time on.
    scene.frame(0.0f);
  }

  testing::CombatScene world{5};
  platform::Scene& scene;
};

TEST_F(CollectionEffectTest, TheCountIsDrawnBelowTheUpperBound) {
  struct Case {
    int32_t minCount;
    int32_t maxCount;
    size_t lowest;
    size_t highest;
  };
  // The upper bound is excluded, so 4 and 8 give 4 to 7 coins; equal bounds give exactly that
  // count.
  for (const Case& c :
       {Case{4, 8, 4, 7}, Case{15, 20, 15, 19}, Case{3, 3, 3, 3}, Case{0, 0, 0, 0}}) {
    size_t lo = 1000, hi = 0;
    for (int i = 0; i < 200; ++i) {
      CollectionEffect::create({}, {1.0f, 1.0f, 0.0f}, 0.4f, c.minCount, c.maxCount, 0.6f, 1.0f);
      lo = std::min(lo, coins().size());
      hi = std::max(hi, coins().size());
      clearCoins();
    }
    EXPECT_EQ(lo, c.lowest) << c.minCount << ".." << c.maxCount;
    EXPECT_EQ(hi, c.highest) << c.minCount << ".." << c.maxCount;
  }
}

TEST_F(CollectionEffectTest, CoinsStartAroundThePointAtDepthZero) {
  const Vec3 start{2.0f, -1.0f, -0.5f};
  for (int i = 0; i < 50; ++i)
    CollectionEffect::create(start, {0.0f, 4.0f, 0.0f}, 0.4f, 4, 8, 0.6f, 1.0f);
  for (auto* c : coins()) {
    const Vec3 p = c->gameObject().position();
    EXPECT_LE(std::abs(p.x - start.x), 0.4f + 1e-6f);
    EXPECT_LE(std::abs(p.y - start.y), 0.4f + 1e-6f);
    // The start point has depth -0.5, so this shows that its depth is not passed on.
    EXPECT_EQ(p.z, 0.0f);
  }
  EXPECT_EQ(CollectionEffect::endMarker, (Vec3{0.0f, 4.0f, 0.0f}));
}

TEST_F(CollectionEffectTest, ACoinTakesDistanceOverSpeedSecondsAndLandsOnItsTarget) {
  // Raises the cap on one frame's game time, since the frames below last up to 1 s.
  scene.time().maximumDeltaTime = 10.0f;
  CollectionEffect::create({0.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f}, 0.0f, 1, 2, 1.0f, 1.0f);
  ASSERT_EQ(coins().size(), 1u);
  platform::Ref<GameObject> coin = &coins()[0]->gameObject();
  scene.frame(0.0f);  // before its first frame: start time, speed 1, distance 2
  EXPECT_EQ(coins()[0]->distance, 2.0f);
  scene.frame(1.0f);  // half the time: half of the remaining way
  EXPECT_FLOAT_EQ(coin->position().x, 1.0f);
  scene.frame(0.5f);  // three quarters of the time: three quarters of what is left
  // 1.5 s of 2 s is 0.75, taken of the 1 unit left: 1 + 0.75 x 1 = 1.75.
  EXPECT_FLOAT_EQ(coin->position().x, 1.75f);
  EXPECT_FALSE(coin->destroying());
  scene.frame(0.5f);
  EXPECT_FALSE(coin) << "landed on its target and removed at 2 s";
}

TEST_F(CollectionEffectTest, CoinsHangWhileTheBattleIsPaused) {
  CollectionEffect::create({0.0f, 0.0f, 0.0f}, {3.0f, 0.0f, 0.0f}, 0.0f, 1, 2, 1.0f, 1.0f);
  platform::Ref<GameObject> coin = &coins()[0]->gameObject();
  scene.frame(0.1f);
  scene.frame(0.1f);
  const Vec3 before = coin->position();
  ASSERT_GT(before.x, 0.0f);
  GameController::state = GameState::Pause;
  // These 5 s are longer than the 3 s flight, so a coin that ignored the pause would have landed
  // and gone.
  for (int i = 0; i < 50; ++i) scene.frame(0.1f);
  ASSERT_TRUE(coin);
  EXPECT_EQ(coin->position(), before);
  GameController::state = GameState::Running;
  scene.frame(0.1f);
  EXPECT_TRUE(!coin || coin->position().x > before.x) << "it goes on when the battle resumes";
}

TEST_F(CollectionEffectTest, OnlyACoinThatHasNotMovedYetTakesANewerTarget) {
  // At speed 0.1 the 3 units take 30 s, so no coin lands during the test.
  CollectionEffect::create({0.0f, 0.0f, 0.0f}, {3.0f, 0.0f, 0.0f}, 0.0f, 1, 2, 0.1f, 0.1f);
  CollectionEffect* moving = coins()[0];
  scene.frame(0.1f);
  GameController::state = GameState::Pause;
  // Made during the pause, this coin has not moved when the next call changes the target, so it
  // must take the newer one.
  CollectionEffect::create({0.0f, 0.0f, 0.0f}, {3.0f, 0.0f, 0.0f}, 0.0f, 1, 2, 0.1f, 0.1f);
  scene.frame(0.1f);
  CollectionEffect::create({0.0f, 0.0f, 0.0f}, {0.0f, -3.0f, 0.0f}, 0.0f, 1, 2, 0.1f, 0.1f);
  GameController::state = GameState::Running;
  scene.frame(0.1f);
  const auto all = coins();
  ASSERT_EQ(all.size(), 3u);
  for (auto* c : all) {
    const Vec3 expected = c == moving ? Vec3{3.0f, 0.0f, 0.0f} : Vec3{0.0f, -3.0f, 0.0f};
    EXPECT_EQ(c->tempEndMarker, expected);
  }
}

}  // namespace
}  // namespace nimbrel
