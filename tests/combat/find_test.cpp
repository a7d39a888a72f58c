/*
 * Checks how the hero and the enemies choose a target, and what they do when there is none. A
 * search stores its result in two fields, hasTarget and target, and target keeps its last value
 * when nothing is found, so it means something only together with the flag. With Data::isGame off
 * the tests call findEntity() themselves; they switch it on where frames should show that nobody
 * moves or fires.
 */
#include <gtest/gtest.h>

#include <vector>

#include "combat/combat_scene.h"
#include "combat/hero_find.h"
#include "hero/enemy_find.h"

namespace nimbrel {
namespace {

using platform::Vec3;

class EnemyFindTest : public ::testing::Test {
 protected:
  // The scene turns Data::isGame on while it is built, so the flag is cleared here, after the
  // members exist.
  EnemyFindTest() {
    Data::isGame = false;  // the tests step the hero's search themselves
    hero = world.addHero(heroAt);
  }
  testing::CombatScene world;
  const Vec3 heroAt{0.0f, -2.0f, -0.5f};
  Vantor* hero = nullptr;
};

struct Placement {
  EnemyType type;
  Vec3 at;
};
struct TargetCase {
  const char* what;
  std::vector<Placement> enemies;
  size_t expected;  // index into enemies
};

// The two cases of a tie across pools swap the order of placing, which shows that the pool index
// decides and not the age. In the depth case the trapezoid is 0.5 away and the tricher 6.5 in full
// 3D, yet the tricher wins because its distance in the plane is 0.
TEST_F(EnemyFindTest, TargetsTheNearestActiveEnemyInTheXyPlaneAndTiesGoToTheOneMetFirst) {
  const float y = heroAt.y;
  const std::vector<TargetCase> cases{
      {"nearest over all pools",
       {{EnemyType::Trapezoid, {0, y + 4, -0.5f}}, {EnemyType::Tricher, {0, y + 2, -0.5f}}},
       1},
      {"tie across pools: lower pool index, placed second",
       {{EnemyType::Tricher, {3, y, -0.5f}}, {EnemyType::Trapezoid, {-3, y, -0.5f}}},
       1},
      {"tie across pools: lower pool index, placed first",
       {{EnemyType::Trapezoid, {3, y, -0.5f}}, {EnemyType::Tricher, {-3, y, -0.5f}}},
       0},
      {"tie in one pool: earlier in the list",
       {{EnemyType::Kite, {0, y + 3, -0.5f}}, {EnemyType::Kite, {3, y, -0.5f}}},
       0},
      {"depth ignored: same x-y at another depth is distance 0",
       {{EnemyType::Trapezoid, {0.5f, y, -0.5f}}, {EnemyType::Tricher, {0, y, 6.0f}}},
       1},
  };
  for (const auto& c : cases) {
    std::vector<platform::GameObject*> placed;
    for (const auto& p : c.enemies) placed.push_back(world.spawn(p.type, p.at));
    hero->findEntity();
    EXPECT_TRUE(hero->hasTarget) << c.what;
    // The stored target is the enemy's full position, depth included, although depth plays no part
    // in the choice.
    EXPECT_EQ(hero->target, c.enemies[c.expected].at) << c.what;
    for (auto* o : placed) o->setActive(false);  // back to the pools for the next case
  }
}

TEST_F(EnemyFindTest, SkipsInactiveEnemies) {
  auto* nearest = world.spawn(EnemyType::Trapezoid, {0, 0, -0.5f});
  world.spawn(EnemyType::Trapezoid, {0, 3, -0.5f});
  nearest->setActive(false);
  hero->findEntity();
  EXPECT_EQ(hero->target, (Vec3{0, 3, -0.5f}));
}

// Thirty frames with the game on give the hero the chance to chase or shoot at the remembered
// position, which it must not do.
TEST_F(EnemyFindTest, WithoutActiveEnemiesKeepsTheLastTargetAndNeitherMovesNorFires) {
  hero->findEntity();
  EXPECT_FALSE(hero->hasTarget);
  EXPECT_EQ(hero->target, Vec3{}) << "zero before any enemy was seen";

  auto* enemy = world.spawn(EnemyType::Trapezoid, {1, 1, -0.5f});
  hero->findEntity();
  ASSERT_TRUE(hero->hasTarget);
  enemy->setActive(false);
  hero->findEntity();
  EXPECT_FALSE(hero->hasTarget);
  EXPECT_EQ(hero->target, (Vec3{1, 1, -0.5f}));

  Data::isGame = true;
  world.frames(30);
  EXPECT_EQ(hero->position(), heroAt);
  EXPECT_TRUE(world.activeBullets(BulletType::Hero).empty());
}

class HeroFindTest : public ::testing::Test {
 protected:
  HeroFindTest() { Data::isGame = false; }
  testing::CombatScene world;
};

TEST_F(HeroFindTest, TargetsTheHeroUntilItIsBeingDestroyed) {
  Vantor* hero = world.addHero({0.5f, -2.0f, -0.5f});
  auto* enemyObject = world.spawn(EnemyType::Trapezoid, {0.0f, 3.0f, -0.5f});
  auto* enemy = enemyObject->getComponent<Trapezoid>();
  auto* find = enemyObject->getComponent<HeroFind>();
  enemy->findEntity();
  EXPECT_TRUE(enemy->hasTarget);
  EXPECT_EQ(enemy->target, hero->position());
  EXPECT_EQ(find->target, hero->position());

  // The hero moves only after its position is saved and the flag is set, so an equal target proves
  // that the search no longer reads the hero.
  const Vec3 seen = hero->position();
  Vantor::isDestroying = true;
  hero->setPosition({-1.0f, -2.0f, -0.5f});
  enemy->findEntity();
  EXPECT_FALSE(enemy->hasTarget);
  EXPECT_EQ(enemy->target, seen);
  EXPECT_EQ(find->target, seen);

  // Without a target the enemy stands and its gun stays quiet.
  Data::isGame = true;
  // A new life is disarmed for 1.5 s and 50 frames last only 1 s, so without this line the gun
  // would stay quiet for the wrong reason.
  enemy->canShoot = true;
  world.frames(50);
  EXPECT_EQ(enemyObject->position(), (Vec3{0.0f, 3.0f, -0.5f}));
  EXPECT_TRUE(world.activeBullets(BulletType::Trapezoid).empty());
}

}  // namespace
}  // namespace nimbrel
