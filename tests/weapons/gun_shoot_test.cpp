/*
 * Checks the three guns on an armed shooter in a combat scene, in two ways. Calling createBullet
 * directly gives one volley at once, with no timing and no sound, so positions, directions and
 * damage can be read before anything moves. Running frames goes through the gun's own clock
 * instead: it gathers physics steps in delay, fires when enough time has passed, plays one sound
 * for the volley and starts again from zero.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "combat/combat_scene.h"
#include "combat/no_find.h"
#include "combat/no_move.h"
#include "flow/game_controller.h"
#include "weapons/multi_shoot.h"
#include "weapons/orbicular_shoot.h"
#include "weapons/simple_shoot.h"

namespace nimbrel {
namespace {

using platform::GameObject;
using platform::Vec3;

class GunTest : public ::testing::Test {
 protected:
  // Each call replaces shooter, so a test that loops destroys the old one first, or two guns would
  // fire in the same scene. The static_cast is unchecked; it holds because the actor was just
  // built with this same Gun type.
  template <class Gun>
  Gun* shooterWith(Vec3 at, Vec3 target) {
    shooter = world.addActor<NoFind, NoMove, Gun>(at);
    shooter->target = target;
    shooter->hasTarget = true;
    shooter->canShoot = true;
    return static_cast<Gun*>(shooter->gun());
  }
  static Bullet& bulletOf(GameObject* o) { return *o->getComponent<Bullet>(); }
  testing::CombatScene world;
  testing::ProbeEntity* shooter = nullptr;
};

TEST_F(GunTest, SimpleShootAimsOneBulletFromTheShooterAtTheTarget) {
  auto* gun = shooterWith<SimpleShoot>({1, 1, 0}, {4, 5, 0});
  gun->setProps(BulletType::Trapezoid, SoundType::TrapezoidShoot, 42, 4.0f, 0.5f);
  gun->createBullet();
  auto bullets = world.activeBullets(BulletType::Trapezoid);
  ASSERT_EQ(bullets.size(), 1u);
  EXPECT_EQ(bullets[0]->position(), (Vec3{1, 1, 0}));
  // From (1,1) to (4,5) is (3,4), of length 5: the direction is (0.6, 0.8) and the angle atan2(4,
  // 3), 53.13 degrees.
  EXPECT_NEAR(bullets[0]->rotation(), 53.130102f, 1e-4f);
  EXPECT_NEAR(bulletOf(bullets[0]).direction.x, 0.6f, 1e-6f);
  EXPECT_NEAR(bulletOf(bullets[0]).direction.y, 0.8f, 1e-6f);
  EXPECT_EQ(bulletOf(bullets[0]).speed, 4.0f);
  EXPECT_EQ(bulletOf(bullets[0]).getDamage(), 42);
  EXPECT_EQ(world.soundsOf(SoundType::TrapezoidShoot), 0) << "a volley alone makes no sound";
}

TEST_F(GunTest, MultiShootSpreadsParallelBulletsAcrossTheShootersOwnXAxis) {
  struct Case {
    int32_t count;
    float rotation;
    float scale;
    std::vector<float> offsets;
  };
  // Neighbours stand half the 0.4 spread apart whatever the count: two bullets at -0.1 and 0.1,
  // three at -0.2, 0 and 0.2. The shooter's scale stretches this, so scale 2 doubles it to 0.4. At
  // 90 degrees the row runs along y, since the offset is turned by the shooter's rotation.
  const std::vector<Case> cases{{2, 0.0f, 1.0f, {-0.1f, 0.1f}},
                                {3, 0.0f, 1.0f, {-0.2f, 0.0f, 0.2f}},
                                {2, 90.0f, 1.0f, {-0.1f, 0.1f}},
                                {3, 30.0f, 2.0f, {-0.4f, 0.0f, 0.4f}}};
  for (const auto& c : cases) {
    const Vec3 at{1, 2, -0.5f};
    // The target is straight below the shooter, so every bullet must point along (0, -1), the
    // outer ones too: they fly parallel and do not converge on the target.
    auto* gun = shooterWith<MultiShoot>(at, {1, -3, -0.5f});
    shooter->gameObject().setRotation(c.rotation);
    shooter->gameObject().setLocalScale({c.scale, c.scale, 1});
    gun->setProps(BulletType::Thinker, SoundType::ThinkerShoot, c.count, 0.4f, 7, 6.0f, 0.3f);
    gun->createBullet();
    auto bullets = world.activeBullets(BulletType::Thinker);
    ASSERT_EQ(bullets.size(), c.offsets.size());
    const float rad = c.rotation * 3.14159265f / 180.0f;
    for (size_t i = 0; i < bullets.size(); ++i) {
      const Vec3 p = bullets[i]->position();
      EXPECT_NEAR(p.x, at.x + c.offsets[i] * std::cos(rad), 1e-5f) << c.count << " " << i;
      EXPECT_NEAR(p.y, at.y + c.offsets[i] * std::sin(rad), 1e-5f) << c.count << " " << i;
      EXPECT_NEAR(p.z, at.z, 1e-6f);
      EXPECT_EQ(bullets[i]->parent(), nullptr) << "detached again";
      EXPECT_EQ(bullets[i]->localScale(), (Vec3{1, 1, 1}));
      EXPECT_NEAR(bullets[i]->rotation(), -90.0f, 1e-4f) << "aimed, not turned with the shooter";
      EXPECT_EQ(bulletOf(bullets[i]).direction, (Vec3{0, -1, 0}));
      EXPECT_EQ(bulletOf(bullets[i]).getDamage(), 7);
      bullets[i]->setActive(false);
    }
    shooter->gameObject().destroy();
    world.frames(1, 0.0f);
  }
}

TEST_F(GunTest, MultiShootKeepsTwoOrThreeBullets) {
  auto* gun = shooterWith<MultiShoot>({}, {0, 1, 0});
  // Counts out of range are clamped rather than refused: -4 becomes 2 and 5 becomes 3.
  for (auto [asked, kept] :
       std::vector<std::pair<int32_t, int32_t>>{{-4, 2}, {0, 2}, {1, 2}, {2, 2}, {3, 3}, {5, 3}}) {
    gun->setProps(BulletType::Thinker, SoundType::ThinkerShoot, asked, 0.4f, 1, 1.0f, 0.3f);
    EXPECT_EQ(gun->bulletCount, kept) << asked;
  }
}

TEST_F(GunTest, OrbicularShootFiresARingThatTurnsFiveDegreesPerVolley) {
  struct Case {
    float depth;
    float length;  // of each direction, short of 1 off depth 0
  };
  // Off depth 0 the direction is not a unit vector: its z is 0 and its length in the plane
  // 0.970143. Normalizing it again in the gun would fail the second case.
  for (const Case& c : {Case{0.0f, 1.0f}, Case{-0.5f, 0.970143f}}) {
    auto* gun = shooterWith<OrbicularShoot>({0.5f, -2.0f, c.depth}, {0, 3, 0});
    gun->setProps(BulletType::Hero, SoundType::VantorShoot, 12, 9, 6.25f, 0.04f);
    for (int volley = 0; volley < 2; ++volley) {
      gun->createBullet();
      auto bullets = world.activeBullets(BulletType::Hero);
      ASSERT_EQ(bullets.size(), 12u);
      for (size_t i = 0; i < bullets.size(); ++i) {
        // Twelve bullets stand 360 / 12 = 30 degrees apart, measured clockwise from straight up,
        // hence sine for x and cosine for y. The second volley's first bullet is at 5 degrees and
        // so rotated to 85. Rotation is not wrapped: 330 degrees gives -240. The shooter's target
        // plays no part, and a new gun starts from 0 again.
        const float a = float(volley * 5) + float(i) * 30.0f;
        const float rad = a * 3.14159265f / 180.0f;
        const Bullet& b = bulletOf(bullets[i]);
        EXPECT_EQ(bullets[i]->position(), (Vec3{0.5f, -2.0f, c.depth}));
        EXPECT_NEAR(bullets[i]->rotation(), 90.0f - a, 1e-4f);
        EXPECT_NEAR(b.direction.x, c.length * std::sin(rad), 1e-5f) << volley << " " << i;
        EXPECT_NEAR(b.direction.y, c.length * std::cos(rad), 1e-5f) << volley << " " << i;
        EXPECT_EQ(b.direction.z, 0.0f);
        EXPECT_EQ(b.speed, 6.25f);
        EXPECT_EQ(b.getDamage(), 9);
        // Switched off so that the next volley's list holds only its own twelve.
        bullets[i]->setActive(false);
      }
    }
    shooter->gameObject().destroy();
    world.frames(1, 0.0f);
  }
}

TEST_F(GunTest, OrbicularShootWithoutBulletsStillTurns) {
  auto* gun = shooterWith<OrbicularShoot>({}, {0, 1, 0});
  gun->setProps(BulletType::Hero, SoundType::VantorShoot, 0, 1, 1.0f, 0.1f);
  gun->createBullet();
  EXPECT_TRUE(world.activeBullets(BulletType::Hero).empty());
  EXPECT_EQ(gun->angleShift, 5);
}

TEST_F(GunTest, TimeIsGatheredOnlyWhileTheShooterCanShootAndHasATarget) {
  auto* gun = shooterWith<SimpleShoot>({}, {0, 3, 0});
  gun->setProps(BulletType::Trapezoid, SoundType::TrapezoidShoot, 1, 4.0f, 0.05f);
  world.frames(1, 0.02f);  // the shooter's first frame: one physics step gathered
  world.frames(1, 0.02f);
  EXPECT_TRUE(world.activeBullets(BulletType::Trapezoid).empty()) << "0.04 of 0.05 gathered";

  // Each of these stretches lasts 0.2 s, enough for several volleys if either flag alone let time
  // gather.
  shooter->hasTarget = false;
  world.frames(10, 0.02f);
  shooter->hasTarget = true;
  shooter->canShoot = false;
  world.frames(10, 0.02f);
  EXPECT_TRUE(world.activeBullets(BulletType::Trapezoid).empty());
  EXPECT_NEAR(gun->delay, 0.04f, 1e-6f) << "nothing gathered without a target or while disarmed";

  shooter->canShoot = true;
  world.frames(1, 0.02f);
  EXPECT_EQ(world.activeBullets(BulletType::Trapezoid).size(), 1u)
      << "the time gathered before counts";
  // The third step brings 0.06 against a delay of 0.05; the 0.01 left over is dropped, not carried
  // into the next volley.
  EXPECT_EQ(gun->delay, 0.0f);
}

// A gun counts game time: the boost doubles its volleys per real second and a pause stops it.
TEST_F(GunTest, VolleysPerRealSecondFollowTheGamesTimeScale) {
  struct Case {
    float scale;
    size_t volleys;  // in one real second of 0.01 s frames: one each fifth 0.02 s step of game time
  };
  auto* gun = shooterWith<SimpleShoot>({}, {0, 3, 0});
  // With 0.02 s steps, 0.09 is first passed at 0.10, the fifth step, so a volley takes 0.1 s of
  // game time: 10 in a second, 20 at double speed. A delay of exactly 0.1 would leave the fifth
  // step to float rounding.
  gun->setProps(BulletType::Trapezoid, SoundType::TrapezoidShoot, 1, 0.1f, 0.09f);
  for (const Case c :
       {Case{GameController::NORMAL_TIMESCALE, 10}, Case{GameController::BOOSTED_TIMESCALE, 20},
        Case{GameController::PAUSE_TIMESCALE, 0}}) {
    SCOPED_TRACE(c.scale);
    GameController::gameTimeScale(c.scale);
    gun->delay = 0.0f;
    // Bullets of earlier cases are still flying, so only the difference counts. At speed 0.1 they
    // move a fraction of a unit in the whole test and stay in view, where they remain active.
    const size_t before = world.activeBullets(BulletType::Trapezoid).size();
    world.frames(100, 0.01f);
    EXPECT_EQ(world.activeBullets(BulletType::Trapezoid).size() - before, c.volleys);
  }
}

TEST_F(GunTest, ZeroDelayFiresEveryPhysicsStepWithOneSoundPerVolley) {
  auto* gun = shooterWith<MultiShoot>({0, 0, 0}, {0, 3, 0});
  // Speed 0 keeps the bullets at the shooter, in view, so the totals can add up: 4 steps of 3
  // bullets make 12, and two more steps make 18.
  gun->setProps(BulletType::Thinker, SoundType::ThinkerShoot, 3, 0.4f, 1, 0.0f, 0.0f);
  world.frames(4, 0.02f);
  EXPECT_EQ(world.activeBullets(BulletType::Thinker).size(), 12u);
  EXPECT_EQ(world.soundsOf(SoundType::ThinkerShoot), 4);
  world.frames(1, 0.04f);  // two physics steps in one frame
  EXPECT_EQ(world.activeBullets(BulletType::Thinker).size(), 18u);
  EXPECT_EQ(world.soundsOf(SoundType::ThinkerShoot), 6);
}

TEST_F(GunTest, SetPropsKeepsTheTimeGathered) {
  auto* gun = shooterWith<SimpleShoot>({}, {0, 3, 0});
  gun->setProps(BulletType::Trapezoid, SoundType::TrapezoidShoot, 1, 4.0f, 1.0f);
  // About 0.06 s against a delay of 1 s, so no volley resets the clock before the props change.
  world.frames(3, 0.02f);
  const float gathered = gun->delay;
  EXPECT_GT(gathered, 0.0f);
  gun->setProps(BulletType::Tricher, SoundType::TricherShoot, 2, 7.0f, 0.65f);
  EXPECT_EQ(gun->delay, gathered);
}

}  // namespace
}  // namespace nimbrel
