/*
 * Drives a Spawner through whole battles in a small scene and checks how many enemies it releases,
 * of which kinds, when and where, and how its object pools grow and vanish. Enabling the spawner
 * starts a battle: it sets the enemy count, resets the kills, makes the pools and starts the spawn
 * loop, which shows a marker and half a second later the enemy. Disabling it stops the loop and
 * destroys the pooled objects. The templates tag their copies with a Spawned component, by which
 * the tests tell enemies, bullets and markers apart. Other tests call the pattern, position and
 * pool methods directly.
 */
#include "combat/spawner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "combat/enemy.h"
#include "economy/data.h"
#include "flow/game_controller.h"
#include "hero/background.h"
#include "hero/progress_bar.h"
#include "platform/base/clock.h"
#include "platform/scene/camera.h"
#include "platform/scene/scene.h"
#include "platform/scene/time.h"
#include "platform/scene/ui.h"
#include "platform/store/memory_settings_store.h"

namespace nimbrel {
namespace {

using platform::GameObject;
using platform::Vec3;

// Tells what a spawned copy is and when it came to life.
class Spawned : public platform::Component {
 public:
  // Bullet copies carry 100 plus their bullet number here, which keeps them apart from enemies in
  // spawned().
  EnemyType type = EnemyType::Trapezoid;
  bool marker = false;
  double bornAt = 0.0;
  void awake() override { bornAt = platform::Time::time(); }
};

class SpawnerTest : public ::testing::Test {
 protected:
  // Building the scene starts the game's statics afresh.
  SpawnerTest() : scene(services()) {
    // A fixed seed makes the random draws repeat from run to run, so the tests that expect whole
    // ranges to turn up give a steady result.
    scene.random().setSeed(7);
    // Dead zone from this ratio: x (upper edge) 0.5, y (lower edge) -4.
    Background::ratio = 2.0f;
  }

  // Called while scene is being constructed, so it may only touch members declared before scene.
  platform::Services services() {
    platform::Services s;
    s.store = &store;
    s.clock = &clock;
    return s;
  }

  void makeCamera(Vec3 at, float size) {
    GameObject* o = scene.createObject("Main Camera");
    o->setPosition(at);
    o->addComponent<platform::Camera>()->orthographicSize = size;
  }

  // Registers a template whose copies carry the given tag. The lambda captures by value, so it
  // still has its own path, type and marker when it runs after this call has returned.
  platform::TemplatePtr copyOf(const std::string& path, EnemyType type, bool marker) {
    return scene.resources().addTemplate(
        path, [path, type, marker](platform::Scene& s, const platform::Template&) {
          GameObject* root = s.createTemplateRoot(path);
          auto* spawned = root->addComponent<Spawned>();
          spawned->type = type;
          spawned->marker = marker;
          return root;
        });
  }

  // The spawner as the layout leaves it: created, filled, disabled.
  Spawner* makeSpawner(Vec3 cameraAt = {0.0f, 0.0f, -10.0f}, float cameraSize = 5.0f) {
    makeCamera(cameraAt, cameraSize);
    GameObject* o = scene.createObject("Spawner");
    // The object stays inactive until the lists are filled, and the component is disabled before
    // that. Activating the object at the end therefore starts no battle; a test does that with
    // setEnabled(true).
    o->setActive(false);
    auto* sp = o->addComponent<Spawner>();
    sp->setEnabled(false);
    // The order fixes the record numbers the tests rely on: Trapezoid is record 0, the fallback
    // for types without a record, and Tricher is record 1.
    for (EnemyType t : {EnemyType::Trapezoid, EnemyType::Tricher, EnemyType::Kite,
                        EnemyType::Driver, EnemyType::Thinker})
      sp->enemyTypes.push_back({copyOf("Prefabs/Enemy" + std::to_string(int(t)), t, false), t});
    for (BulletType b : {BulletType::Hero, BulletType::Trapezoid, BulletType::Thinker})
      sp->bulletTypes.push_back(
          {copyOf("Prefabs/Bullet" + std::to_string(int(b)), EnemyType(100 + int(b)), false), b});
    // Index 4 is the effect shown as the spawn marker. The other effects are tagged like a
    // Trapezoid enemy, so spawned(false) would count one if it were created.
    for (int i = 0; i < 6; ++i)
      sp->effects.push_back(
          copyOf("Prefabs/Effect" + std::to_string(i), EnemyType::Trapezoid, i == 4));
    o->setActive(true);
    return sp;
  }

  // Returns either the markers or the enemies. Objects marked for destruction and bullets, whose
  // type is 100 or more, are left out.
  std::vector<Spawned*> spawned(bool markers) const {
    std::vector<Spawned*> out;
    for (auto* s : scene.findObjectsOfType<Spawned>(true))
      if (s->marker == markers && !s->gameObject().destroying() && int(s->type) < 100)
        out.push_back(s);
    return out;
  }
  size_t enemiesAlive() const { return spawned(false).size(); }

  // Runs whole frames until the summed time reaches the duration, so it can overshoot by part of a
  // frame, and float rounding may add one more. Callers leave a margin around the moment they
  // check.
  void runFor(float seconds, float dt = 0.02f) {
    for (float t = 0.0f; t < seconds; t += dt) scene.frame(dt);
  }

  // The store and the clock must stay above scene: it is built with their addresses, and members
  // are destroyed in reverse order, so they also outlive it.
  platform::MemorySettingsStore store;
  platform::FakeClock clock;
  platform::Scene scene;
};

// The expected count is the level plus 14, capped at 150: level 1 gives 15, level 135 gives 149,
// and from level 136 on it stays at 150.
TEST_F(SpawnerTest, TheEnemyCountFollowsTheLevelUpTo150) {
  Spawner* sp = makeSpawner();
  const std::vector<std::pair<int32_t, int32_t>> cases = {
      {1, 15}, {5, 19}, {10, 24}, {40, 54}, {135, 149}, {136, 150}, {1000, 150}};
  for (auto [level, count] : cases) {
    Data::gameLevel = level;
    // A leftover value, so that the check for 0 below proves the reset.
    Enemy::kills = 9;
    sp->setEnabled(true);
    EXPECT_EQ(Spawner::enemyCount, count) << "level " << level;
    EXPECT_EQ(Enemy::kills, 0) << "a battle starts with no kills";
    sp->setEnabled(false);
  }
}

TEST_F(SpawnerTest, PoolsExistOnlyWhileABattleRuns) {
  Spawner* sp = makeSpawner();
  EXPECT_FALSE(sp->enemies.has_value());
  EXPECT_FALSE(sp->bullets.has_value());
  Data::gameLevel = 1;
  sp->setEnabled(true);
  ASSERT_TRUE(sp->enemies.has_value());
  ASSERT_TRUE(sp->bullets.has_value());
  EXPECT_EQ(sp->enemies->size(), 5u);
  EXPECT_EQ(sp->bullets->size(), 3u);
  // Markers come at about 0, 0.8, 1.6 and 2.4 s and each enemy half a second after its marker, so
  // several enemies exist by now.
  runFor(3.0f);
  const auto alive = spawned(false);
  ASSERT_FALSE(alive.empty());
  std::vector<platform::Ref<GameObject>> refs;
  for (auto* s : alive) refs.emplace_back(&s->gameObject());
  sp->setEnabled(false);
  EXPECT_FALSE(sp->enemies.has_value());
  EXPECT_FALSE(sp->bullets.has_value());
  // Destruction takes effect with a frame, so the references are only checked after one.
  scene.frame(0.02f);
  for (auto& r : refs) EXPECT_FALSE(r) << "every pooled object goes when the battle ends";
}

TEST_F(SpawnerTest, ALevelReleasesExactlyItsEnemies) {
  struct Case {
    int32_t level;
    size_t count;
    std::set<EnemyType> allowed;
  };
  const std::vector<Case> cases = {
      {1, 15, {EnemyType::Trapezoid}},
      {5, 19, {EnemyType::Trapezoid}},
      {10, 24, {EnemyType::Trapezoid, EnemyType::Tricher}},
  };
  Spawner* sp = makeSpawner();
  for (const Case& c : cases) {
    Data::gameLevel = c.level;
    sp->setEnabled(true);
    // Long enough for the largest case: 24 enemies have 23 gaps of at most about 0.8 s, under 20 s
    // in total, plus the half second before the last enemy.
    runFor(30.0f, 0.05f);
    const auto alive = spawned(false);
    EXPECT_EQ(alive.size(), c.count) << "level " << c.level;
    EXPECT_EQ(spawned(true).size(), c.count) << "one marker per enemy";
    std::set<EnemyType> seen;
    for (auto* s : alive) seen.insert(s->type);
    EXPECT_EQ(seen.size(), 1u) << "a single-kind level keeps one kind for the battle";
    for (EnemyType t : seen) EXPECT_TRUE(c.allowed.count(t)) << "level " << c.level;
    sp->setEnabled(false);
    // Markers are not pooled and outlive the battle, so they are removed by hand or the next case
    // would count them too.
    for (auto* m : spawned(true)) m->gameObject().destroy();
    scene.frame(0.02f);
  }
}

TEST_F(SpawnerTest, WaitsBetweenSpawnsShortenAsTheLevelRunsOut) {
  // Gap after spawn k: 0.8 s while more than 70 % remain, 0.3 s once fewer than 15 % remain,
  // else remaining / count + 0.1 s.
  const std::vector<std::pair<int32_t, std::vector<double>>> cases = {
      {1,
       {0.8, 0.8, 0.8, 0.8, 10.0 / 15 + .1, 9.0 / 15 + .1, 8.0 / 15 + .1, 7.0 / 15 + .1,
        6.0 / 15 + .1, 5.0 / 15 + .1, 4.0 / 15 + .1, 3.0 / 15 + .1, 0.3, 0.3}},
      {6,
       {0.8, 0.8, 0.8, 0.8, 0.8, 0.8, 0.75, 0.7, 0.65, 0.6, 0.55, 0.5, 0.45, 0.4, 0.35, 0.3, 0.25,
        0.3, 0.3}},
  };
  // At level 1, 11 of 15 remain after the fourth spawn (73 %), which still gives 0.8 s; after the
  // fifth, 10 of 15 give 0.67 + 0.1 s; after the thirteenth, 2 of 15 (13 %) give 0.3 s. At level
  // 6, 3 of 20 are exactly 15 %, not fewer, so that gap is 0.15 + 0.1 = 0.25 s.
  Spawner* sp = makeSpawner();
  for (const auto& [level, gaps] : cases) {
    Data::gameLevel = level;
    sp->setEnabled(true);
    // The gaps add up to about 8 s at level 1 and 11 s at level 6, so 14 s covers both. A spawn
    // can only fall on a frame, which is why the tolerance below is slightly more than one 0.005 s
    // step.
    runFor(14.0f, 0.005f);
    auto markers = spawned(true);
    ASSERT_EQ(markers.size(), gaps.size() + 1) << "level " << level;
    // The search promises no order of birth, and the gaps are differences between neighbours.
    std::sort(markers.begin(), markers.end(),
              [](Spawned* a, Spawned* b) { return a->bornAt < b->bornAt; });
    for (size_t k = 0; k < gaps.size(); ++k)
      EXPECT_NEAR(markers[k + 1]->bornAt - markers[k]->bornAt, gaps[k], 0.006)
          << "level " << level << ", after spawn " << k + 1;
    sp->setEnabled(false);
    for (auto* m : markers) m->gameObject().destroy();
    scene.frame(0.005f);
  }
}

TEST_F(SpawnerTest, AnEnemyAppearsWhereItsMarkerWasHalfASecondLater) {
  Spawner* sp = makeSpawner();
  Data::gameLevel = 1;
  sp->setEnabled(true);
  ASSERT_EQ(spawned(true).size(), 1u) << "the first marker shows at once without a bar";
  const Vec3 at = spawned(true)[0]->gameObject().position();
  // 0.48 s and then 0.52 s bracket the half second between marker and enemy.
  runFor(0.48f, 0.01f);
  EXPECT_EQ(enemiesAlive(), 0u);
  runFor(0.04f, 0.01f);
  ASSERT_EQ(enemiesAlive(), 1u);
  GameObject& enemy = spawned(false)[0]->gameObject();
  EXPECT_TRUE(enemy.activeInHierarchy());
  EXPECT_EQ(enemy.position(), at);
  EXPECT_EQ(at.z, -0.5f);
}

TEST_F(SpawnerTest, ADisabledSpawnerReleasesNoPendingEnemy) {
  Spawner* sp = makeSpawner();
  Data::gameLevel = 1;
  sp->setEnabled(true);
  // At 0.3 s the first enemy is still due at 0.5 s and the second marker at 0.8 s, so disabling
  // here has to cancel both.
  runFor(0.3f);
  ASSERT_EQ(spawned(true).size(), 1u);
  sp->setEnabled(false);
  runFor(3.0f);
  EXPECT_EQ(enemiesAlive(), 0u);
  EXPECT_EQ(spawned(true).size(), 1u) << "the spawn loop stopped too";
}

// With a progress bar in the scene the first marker is held back until the bar has laid itself
// out; without one it shows as soon as the spawner is enabled. The bar is therefore built before
// the spawner is enabled.
TEST_F(SpawnerTest, SpawningWaitsForTheProgressBarLayout) {
  GameObject* bar = scene.createObject("Bar");
  for (int i = 0; i < 4; ++i) {
    GameObject* c = scene.createObject(std::string("c").append(std::to_string(i)), bar);
    c->addComponent<platform::RectTransform>();
    scene.createObject("label", c)->addComponent<platform::UIText>();
  }
  bar->addComponent<ProgressBar>();
  Spawner* sp = makeSpawner();
  Data::gameLevel = 1;
  sp->setEnabled(true);
  EXPECT_TRUE(spawned(true).empty()) << "the bar takes a frame to lay itself out";
  for (int i = 0; i < 3; ++i) scene.frame(0.02f);
  EXPECT_EQ(spawned(true).size(), 1u);
  EXPECT_FLOAT_EQ(ProgressBar::I->progressUnit, ProgressBar::I->maxProgressWidth / 15.0f)
      << "the count is set before the bar divides by it";
}

TEST_F(SpawnerTest, SingleKindLevelsDrawOneTypeOfTheirBand) {
  using T = EnemyType;
  const std::vector<std::pair<int32_t, std::set<EnemyType>>> cases = {
      {5, {T::Trapezoid}},
      {10, {T::Trapezoid, T::Tricher}},
      {15, {T::Trapezoid, T::Tricher}},
      {20, {T::Trapezoid, T::Tricher, T::Kite}},
      {30, {T::Trapezoid, T::Tricher, T::Kite, T::Driver}},
      {40, {T::Trapezoid, T::Tricher, T::Kite, T::Driver, T::Thinker}},
      {0, {T::Trapezoid, T::Tricher, T::Kite, T::Driver, T::Thinker}},
  };
  Spawner* sp = makeSpawner();
  for (const auto& [level, types] : cases) {
    Data::gameLevel = level;
    std::set<EnemyType> seen;
    // Enough draws for each kind of the band to turn up, since the set seen must equal the
    // expected one, not just lie within it.
    for (int i = 0; i < 200; ++i) {
      const auto pattern = sp->getEnemyPattern();
      ASSERT_EQ(pattern.size(), 1u) << "level " << level;
      EXPECT_EQ(pattern[0].border, 100);
      seen.insert(pattern[0].type);
    }
    EXPECT_EQ(seen, types) << "level " << level;
  }
}

TEST_F(SpawnerTest, MixedLevelsDrawBordersInTheirRanges) {
  using T = EnemyType;
  struct Step {
    // Bounds the width of one entry's share, that is its border minus the border before it, not
    // the border itself.
    int32_t min;
    int32_t max;  // both included
  };
  struct Case {
    int32_t level;
    std::vector<EnemyType> types;
    std::vector<Step> steps;
  };
  const std::vector<Case> cases = {
      {1, {T::Trapezoid}, {}},
      {4, {T::Trapezoid}, {}},
      {6, {T::Trapezoid, T::Tricher}, {{75, 85}}},
      {14, {T::Trapezoid, T::Tricher}, {{75, 85}}},
      {16, {T::Trapezoid, T::Tricher, T::Kite}, {{50, 60}, {20, 25}}},
      {34, {T::Trapezoid, T::Tricher, T::Kite, T::Driver}, {{35, 40}, {25, 30}, {15, 20}}},
      {36,
       {T::Trapezoid, T::Tricher, T::Kite, T::Driver, T::Thinker},
       {{15, 20}, {15, 20}, {10, 15}, {7, 11}}},
      {1000,
       {T::Trapezoid, T::Tricher, T::Kite, T::Driver, T::Thinker},
       {{15, 20}, {15, 20}, {10, 15}, {7, 11}}},
      {-3,
       {T::Trapezoid, T::Tricher, T::Kite, T::Driver, T::Thinker},
       {{15, 20}, {15, 20}, {10, 15}, {7, 11}}},
  };
  Spawner* sp = makeSpawner();
  for (const Case& c : cases) {
    Data::gameLevel = c.level;
    // Start values beyond any possible width, so the first draw replaces both.
    std::vector<int32_t> lo(c.steps.size(), 1000), hi(c.steps.size(), -1000);
    for (int i = 0; i < 400; ++i) {
      const auto pattern = sp->getEnemyPattern();
      ASSERT_EQ(pattern.size(), c.types.size()) << "level " << c.level;
      int32_t before = 0;
      for (size_t k = 0; k < pattern.size(); ++k) {
        EXPECT_EQ(pattern[k].type, c.types[k]) << "level " << c.level << " entry " << k;
        if (k + 1 == pattern.size()) {
          EXPECT_EQ(pattern[k].border, 100);
        } else {
          // Borders 55, 78 and 100 at level 16 give widths 55 and 23, checked against 50 to 60 and
          // 20 to 25. The last entry has no width of its own to check because its border is fixed
          // at 100.
          lo[k] = std::min(lo[k], pattern[k].border - before);
          hi[k] = std::max(hi[k], pattern[k].border - before);
        }
        before = pattern[k].border;
      }
    }
    for (size_t k = 0; k < c.steps.size(); ++k) {
      // Both ends must actually have been drawn, so a range that is one too short fails as well as
      // one too long. No range has more than 11 values, which 400 draws cover.
      EXPECT_EQ(lo[k], c.steps[k].min) << "level " << c.level << " border " << k;
      EXPECT_EQ(hi[k], c.steps[k].max) << "level " << c.level << " border " << k;
    }
  }
}

// A draw equal to a border belongs to the next entry: 17 is below 18 and gives Trapezoid, while 18
// gives Tricher. With draws from 0 to 99 the closing border of 100 always matches.
TEST_F(SpawnerTest, TheDrawTakesTheFirstBorderAboveIt) {
  using T = EnemyType;
  const std::vector<EnemySpawnChance> five = {
      {18, T::Trapezoid}, {36, T::Tricher}, {48, T::Kite}, {57, T::Driver}, {100, T::Thinker}};
  const std::vector<std::pair<int32_t, EnemyType>> cases = {
      {0, T::Trapezoid}, {17, T::Trapezoid}, {18, T::Tricher}, {35, T::Tricher}, {36, T::Kite},
      {48, T::Driver},   {56, T::Driver},    {57, T::Thinker}, {99, T::Thinker}};
  for (auto [x, type] : cases) EXPECT_EQ(Spawner::chooseType(five, x), type) << "x " << x;
  const std::vector<EnemySpawnChance> one = {{100, T::Kite}};
  EXPECT_EQ(Spawner::chooseType(one, 0), T::Kite);
  EXPECT_EQ(Spawner::chooseType(one, 99), T::Kite);
}

TEST_F(SpawnerTest, BoundsAreTheViewShrunkByHalfAUnit) {
  // 540 x 960 screen, half-height 5: a view of 5.625 x 10 around the camera.
  Spawner* sp = makeSpawner({1.0f, 2.0f, -10.0f}, 5.0f);
  const Vec3 min = sp->spawnBounds().min();
  const Vec3 max = sp->spawnBounds().max();
  EXPECT_FLOAT_EQ(min.x, 1.0f - 2.8125f + 0.5f);
  EXPECT_FLOAT_EQ(max.x, 1.0f + 2.8125f - 0.5f);
  EXPECT_FLOAT_EQ(min.y, 2.0f - 5.0f + 0.5f);
  EXPECT_FLOAT_EQ(max.y, 2.0f + 5.0f - 0.5f);
  // The dead zone follows the background ratio set by the fixture and does not shift with the
  // camera, which stands at (1, 2) here.
  EXPECT_EQ(sp->spawnDeadZone().x, 0.5f);
  EXPECT_EQ(sp->spawnDeadZone().y, -4.0f);
}

TEST_F(SpawnerTest, NoSpawnPointFallsInsideTheHeroBand) {
  Spawner* sp = makeSpawner();  // y from -4.5 to 4.5, band (-4, 0.5)
  int below = 0;
  for (int i = 0; i < 3000; ++i) {
    const Vec3 p = sp->getPosition();
    EXPECT_FALSE(p.y > -4.0f && p.y < 0.5f) << p.y;
    EXPECT_GE(p.y, -4.5f);
    EXPECT_LE(p.y, 4.5f);
    EXPECT_GE(p.x, -2.3125f);
    EXPECT_LE(p.x, 2.3125f);
    EXPECT_EQ(p.z, -0.5f);
    if (p.y <= -4.0f) ++below;
  }
  EXPECT_GT(below, 0) << "points below the band stay where they are";
  // The strip below the band is 0.5 of 9 units high, so about 167 of 3000 points land there. The
  // band itself covers half the height; if its points moved down, the count would go far past 300.
  EXPECT_LT(below, 3000 * 0.1) << "points inside the band move up, not down";
}

TEST_F(SpawnerTest, APointOnTheBandsEdgeIsNotMoved) {
  // A camera half-height of 0.5 leaves bounds one point high: every draw lands on the edge.
  for (float edge : {-4.0f, 0.5f}) {
    Spawner::resetStatics();
    Spawner* sp = makeSpawner({0.0f, edge, -10.0f}, 0.5f);
    // A copy of the generator, advanced by hand beside the real one. If getPosition() drew more
    // than twice, the next numbers of the two would differ.
    platform::Random reference = scene.random();
    const Vec3 p = sp->getPosition();
    EXPECT_EQ(p.y, edge);
    reference.value();
    reference.value();
    EXPECT_EQ(scene.random().nextUInt(), reference.nextUInt())
        << "edge " << edge << ": only the two draws of the point, no redraw";
    sp->gameObject().destroy();
    // The next pass makes its own camera at the other edge, so this one must not be left to be
    // found.
    for (auto* cam : scene.findObjectsOfType<platform::Camera>()) cam->gameObject().destroy();
    scene.frame(0.02f);
  }
}

TEST_F(SpawnerTest, APoolGrowsByOneOnlyWhenAllItsObjectsAreInUse) {
  Spawner* sp = makeSpawner();
  Data::gameLevel = 1;
  sp->setEnabled(true);
  // Stops the spawn loop so that it takes no objects and the pool sizes change only through the
  // calls below.
  sp->stopAllRoutines();
  auto& tricher = (*sp->enemies)[1];

  GameObject* a = sp->getEntity(EnemyType::Tricher);
  ASSERT_NE(a, nullptr);
  EXPECT_FALSE(a->activeSelf()) << "the caller activates it";
  EXPECT_EQ(a->getComponent<Spawned>()->type, EnemyType::Tricher);
  EXPECT_EQ(sp->getEntity(EnemyType::Tricher), a) << "a free object is reused";
  EXPECT_EQ(tricher.size(), 1u);

  a->setActive(true);
  GameObject* b = sp->getEntity(EnemyType::Tricher);
  EXPECT_NE(b, a);
  EXPECT_EQ(tricher.size(), 2u);
  b->setActive(true);
  EXPECT_EQ(tricher.size(), 2u);
  // Deactivating an object is what returns it to its pool; the next request gets it back instead
  // of a new one.
  a->setActive(false);
  EXPECT_EQ(sp->getEntity(EnemyType::Tricher), a);
  EXPECT_EQ(tricher.size(), 2u);

  GameObject* fallback = sp->getEntity(EnemyType::Sunsaw);
  EXPECT_EQ(fallback->getComponent<Spawned>()->type, EnemyType::Trapezoid)
      << "a type without a record comes from record 0";
  EXPECT_EQ((*sp->enemies)[0].size(), 1u);

  GameObject* bullet = sp->getEntity(BulletType::Thinker);
  EXPECT_EQ(int(bullet->getComponent<Spawned>()->type), 100 + int(BulletType::Thinker));
  EXPECT_EQ((*sp->bullets)[2].size(), 1u);
  bullet->setActive(true);
  EXPECT_NE(sp->getEntity(BulletType::Thinker), bullet);
  EXPECT_EQ((*sp->bullets)[2].size(), 2u);
}

TEST_F(SpawnerTest, KillEntitiesDestroysEveryPoolOnce) {
  Spawner* sp = makeSpawner();
  sp->setEnabled(true);
  sp->stopAllRoutines();
  platform::Ref<GameObject> a = sp->getEntity(EnemyType::Kite);
  // With this one in use, the next request has to make a second object, so the test covers both an
  // active and an inactive one.
  a->setActive(true);
  platform::Ref<GameObject> b = sp->getEntity(EnemyType::Kite);
  platform::Ref<GameObject> bullet = sp->getEntity(BulletType::Hero);
  sp->killEntities(sp->enemies);
  EXPECT_FALSE(sp->enemies.has_value());
  sp->killEntities(sp->enemies);  // already gone: nothing happens
  scene.frame(0.02f);
  EXPECT_FALSE(a);
  EXPECT_FALSE(b);
  EXPECT_TRUE(bullet) << "the bullet pools are another structure";
  // The enemy pools are already gone at this point, so this also shows that killAll() copes with
  // one of the two structures being empty.
  sp->killAll();
  scene.frame(0.02f);
  EXPECT_FALSE(bullet);
  EXPECT_FALSE(sp->bullets.has_value());
}

}  // namespace
}  // namespace nimbrel
