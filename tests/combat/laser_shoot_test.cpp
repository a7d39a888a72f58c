/*
 * Checks the beam a Driver fires through shoot(): where the line and its two effects lie, when the
 * hero loses hit points and what is cleared once the beam ends. The fixture switches the game
 * state off, so the tests decide by their own shoot() calls how often the beam steps. driverAt()
 * spawns, arms and aims a shooter; the checks then read its line renderer, its child effects, the
 * world's sounds and the hero's hit points.
 */
#include "combat/laser_shoot.h"

#include <gtest/gtest.h>

#include <vector>

#include "combat/combat_scene.h"
#include "common/resource_paths.h"

namespace nimbrel {
namespace {

using platform::GameObject;
using platform::Vec3;

class LaserShootTest : public ::testing::Test {
 protected:
  LaserShootTest() { Data::isGame = false; }  // each test steps the beam itself

  // A driver at `at` made at `level`, armed and aimed at the hero.
  Driver* driverAt(Vec3 at, int32_t level = 26) {
    Data::gameLevel = level;
    driver = world.spawnAs<Driver>(EnemyType::Driver, at);
    driver->canShoot = true;
    // The hero is built with the fixture, so there is already a target to find. A test that
    // changes whether the hero counts as one calls this again before firing.
    driver->findEntity();
    return driver;
  }
  // Order matters to the callers: index 0 is the muzzle effect, index 1 the one at the target's
  // end. Effects marked for destruction are skipped because they may still be listed until a frame
  // has run.
  std::vector<GameObject*> impacts() const {
    std::vector<GameObject*> out;
    for (auto* c : driver->gameObject().children())
      if (c->name() == "ImpactLaserEffect" && !c->destroying()) out.push_back(c);
    return out;
  }
  const platform::LineRenderer& line() const {
    return *driver->getComponent<platform::LineRenderer>();
  }
  int beamSounds() const { return world.soundsOf(SoundType::DriverShoot); }

  // Must stay above hero, whose initialiser calls into it.
  testing::CombatScene world;
  Vantor* hero = world.addHero({0.0f, -2.0f, -0.5f});
  Driver* driver = nullptr;
};

TEST_F(LaserShootTest, BeamRunsFromShooterToTargetWithImpactShortOfTheTarget) {
  struct Case {
    Vec3 at;
    // From the hero at (0, -2) back to a shooter at (3, 2) is (3, 4), 5 long, so 0.2 of the way is
    // (0.12, 0.16) and the effect lies at (0.12, -1.84).
    Vec3 impact;
  };
  // Straight above: 0.2 above the hero; otherwise 0.2 along the way back to the shooter.
  const std::vector<Case> cases{{{0.0f, 1.0f, -0.5f}, {0.0f, -1.8f, -0.5f}},
                                {{3.0f, 2.0f, -0.5f}, {0.12f, -1.84f, -0.5f}}};
  // Where the muzzle effect's template places it on its parent.
  platform::GameObject* copy = world.scene.instantiate(resource_paths::IMPACT_LASER_EFFECT);
  const Vec3 muzzle = copy->localPosition();
  copy->destroy();
  for (const auto& c : cases) {
    driverAt(c.at);
    driver->gameObject().setRotation(30.0f);
    driver->shoot();
    ASSERT_TRUE(driver->getComponent<LaserShoot>()->laserActive());
    EXPECT_EQ(line().points[0], c.at);
    EXPECT_EQ(line().points[1], hero->position());
    auto fx = impacts();
    ASSERT_EQ(fx.size(), 2u);
    EXPECT_EQ(fx[0]->localPosition(), muzzle) << "the muzzle effect stays on the shooter";
    EXPECT_NEAR(fx[1]->position().x, c.impact.x, 1e-5f);
    EXPECT_NEAR(fx[1]->position().y, c.impact.y, 1e-5f);
    EXPECT_NEAR(fx[1]->position().z, c.impact.z, 1e-5f);
    EXPECT_NEAR(fx[1]->rotation(), 30.0f - 180.0f, 1e-4f);
    EXPECT_EQ(beamSounds(), 1);
    // beamSounds() counts over the whole world and the next case spawns another driver, so this
    // beam has to be gone first or that case would find two sounds.
    driver->gameObject().setActive(false);
    world.frames(1, 0.0f);
  }
}

TEST_F(LaserShootTest, HurtsTheHeroInEveryPhysicsStepWhileOn) {
  driverAt({0.0f, 1.0f, -0.5f});  // damage 2 at level 26
  driver->shoot();
  driver->shoot();
  EXPECT_EQ(hero->getHp(), 1000 - 4);
  EXPECT_EQ(impacts().size(), 2u) << "made once per beam start";
  EXPECT_EQ(beamSounds(), 1);

  // From here the frames fire the beam without shoot() calls: five frames of 0.02 s cost five hits
  // of 2, leaving 986.
  Data::isGame = true;
  world.frames(5, 0.02f);
  EXPECT_EQ(hero->getHp(), 1000 - 4 - 5 * 2);
}

TEST_F(LaserShootTest, HarmlessBeamIsStillDrawnAndHeard) {
  struct Case {
    const char* what;
    int32_t level;
    bool invulnerable;
  };
  for (const Case& c :
       {Case{"damage 0 at level 1", 1, false}, Case{"invulnerable hero", 26, true}}) {
    driverAt({0.0f, 1.0f, -0.5f}, c.level);
    // No frame runs between the ten shots below, so the 3 s cannot run out during them.
    if (c.invulnerable) hero->getInvulnerability(3.0f);
    for (int i = 0; i < 10; ++i) driver->shoot();
    EXPECT_EQ(hero->getHp(), 1000) << c.what;
    EXPECT_TRUE(driver->getComponent<LaserShoot>()->laserActive()) << c.what;
    EXPECT_EQ(line().points[1], hero->position()) << c.what;
    EXPECT_EQ(impacts().size(), 2u) << c.what;
    EXPECT_EQ(beamSounds(), 1) << c.what;
    driver->gameObject().setActive(false);
    world.frames(1, 0.0f);
  }
}

TEST_F(LaserShootTest, KilledShooterLeavesNoImpactLineOrSound) {
  driverAt({0.0f, 1.0f, -0.5f});
  driver->shoot();
  ASSERT_EQ(beamSounds(), 1);
  driver->takeDamage(1'000'000);
  EXPECT_FALSE(driver->gameObject().activeSelf());
  world.frames(1, 0.0f);
  EXPECT_EQ(world.objectsNamed("ImpactLaserEffect"), 0);
  EXPECT_EQ(beamSounds(), 0);
  EXPECT_EQ(line().points[0], Vec3{});
  EXPECT_EQ(line().points[1], Vec3{});
}

TEST_F(LaserShootTest, BeamStopsWithoutATargetAndStartsAfreshWhenOneReturns) {
  driverAt({0.0f, 1.0f, -0.5f});
  driver->shoot();
  // A Ref turns false once its object is destroyed, so it can be tested after the frame where a
  // plain pointer would dangle.
  platform::Ref<GameObject> oldImpact = impacts()[1];

  Vantor::isDestroying = true;
  driver->findEntity();
  driver->shoot();
  world.frames(1, 0.0f);
  EXPECT_FALSE(driver->getComponent<LaserShoot>()->laserActive());
  EXPECT_FALSE(oldImpact);
  EXPECT_TRUE(impacts().empty());
  EXPECT_EQ(beamSounds(), 0);
  EXPECT_EQ(line().points[1], Vec3{});
  const int64_t hp = hero->getHp();
  driver->shoot();
  EXPECT_EQ(hero->getHp(), hp) << "no beam, no harm";

  Vantor::isDestroying = false;
  driver->findEntity();
  driver->shoot();
  EXPECT_EQ(impacts().size(), 2u);
  EXPECT_EQ(beamSounds(), 1);
  EXPECT_EQ(hero->getHp(), hp - 2);
}

TEST_F(LaserShootTest, DisarmedShooterKeepsTheBeamOff) {
  driverAt({0.0f, 1.0f, -0.5f});
  driver->canShoot = false;
  for (int i = 0; i < 5; ++i) driver->shoot();
  EXPECT_FALSE(driver->getComponent<LaserShoot>()->laserActive());
  EXPECT_TRUE(impacts().empty());
  EXPECT_EQ(beamSounds(), 0);
  EXPECT_EQ(hero->getHp(), 1000);
}

}  // namespace
}  // namespace nimbrel
