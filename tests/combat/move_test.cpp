/*
 * Checks two movers by stepping actors frame by frame: StraightMove, which keeps a distance band
 * from its target, and HeroMove, which leans toward its target within half a unit of an anchor.
 * The actors are built with NoFind and NoShoot, so the tests write target and hasTarget themselves
 * before running frames. They then compare position and, for StraightMove, facing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "combat/combat_scene.h"
#include "combat/no_find.h"
#include "combat/straight_move.h"
#include "hero/hero_move.h"
#include "weapons/no_shoot.h"

namespace nimbrel {
namespace {

using platform::Vec3;

// The actor's local up axis in world space.
Vec3 upOf(const platform::GameObject& o) {
  // Subtracting the position cancels the translation, which leaves the turned axis.
  return o.transformPoint({0, 1, 0}) - o.position();
}

class StraightMoveTest : public ::testing::Test {
 protected:
  testing::CombatScene world;
};

struct BandCase {
  const char* what;
  float range;
  float distance;  // along +x from the target at the origin
  float expectedX;
  // False also for the range 0 case: the actor ends exactly on its target, so no direction is left
  // to face. Its distance of 0.05 is shorter than the 0.1 step, and it must stop at 0 instead of
  // passing to -0.05.
  bool turns;
};

TEST_F(StraightMoveTest, ApproachesFromRangeOnBacksAwayFromRangeLessBandAndHoldsBetween) {
  // Speed 1 and frames of 0.1 s: a step is 0.1.
  const float band = 2.25f - 0.05f;
  const std::vector<BandCase> cases{
      {"beyond range: approaches", 2.25f, 3.0f, 2.9f, true},
      {"exactly range: approaches", 2.25f, 2.25f, 2.15f, true},
      {"strictly inside the band: holds", 2.25f, 2.22f, 2.22f, false},
      {"exactly range - 0.05: backs away", 2.25f, band, band + 0.1f, true},
      {"closer: backs away", 2.25f, 1.0f, 1.1f, true},
      {"range 0 never holds: lands on a target within a step", 0.0f, 0.05f, 0.0f, false},
  };
  for (const auto& c : cases) {
    auto* actor = world.addActor<NoFind, StraightMove, NoShoot>({c.distance, 0.0f, 0.0f});
    static_cast<StraightMove*>(actor->mover())->setProps(1.0f, c.range);
    actor->target = {};
    actor->hasTarget = true;
    // An angle that none of the expected facings produce, so finding it unchanged proves the actor
    // was not turned.
    actor->gameObject().setRotation(17.0f);
    world.frames(1, 0.1f);
    EXPECT_NEAR(actor->position().x, c.expectedX, 1e-5f) << c.what;
    EXPECT_EQ(actor->position().y, 0.0f) << c.what;
    if (c.turns) {
      const Vec3 up = upOf(actor->gameObject());
      EXPECT_NEAR(up.x, 1.0f, 1e-5f) << c.what << ": faces the target with its bottom edge";
      EXPECT_NEAR(up.y, 0.0f, 1e-5f) << c.what;
    } else {
      EXPECT_EQ(actor->gameObject().rotation(), 17.0f) << c.what << ": not turned";
    }
    actor->gameObject().destroy();
  }
}

// The actor stands 5 away along (3, 4), so a step of 0.1 is (0.06, 0.08). Its up axis points away
// from the target, which gives (0.6, 0.8).
TEST_F(StraightMoveTest, FacesTheTargetAfterTheMoveAndStandsWithoutATarget) {
  auto* actor = world.addActor<NoFind, StraightMove, NoShoot>({3.0f, 4.0f, 0.0f});
  static_cast<StraightMove*>(actor->mover())->setProps(1.0f, 1.0f);
  actor->target = {0.0f, 0.0f, 0.0f};
  actor->hasTarget = true;
  world.frames(1, 0.1f);
  EXPECT_NEAR(actor->position().x, 3.0f - 0.06f, 1e-5f);
  EXPECT_NEAR(actor->position().y, 4.0f - 0.08f, 1e-5f);
  const Vec3 up = upOf(actor->gameObject());
  EXPECT_NEAR(up.x, 0.6f, 1e-5f);
  EXPECT_NEAR(up.y, 0.8f, 1e-5f);

  actor->hasTarget = false;
  const Vec3 before = actor->position();
  world.frames(5, 0.1f);
  EXPECT_EQ(actor->position(), before);
}

class HeroMoveTest : public ::testing::Test {
 protected:
  testing::CombatScene world;
  const Vec3 anchor{0.0f, -2.0f, -0.5f};
};

TEST_F(HeroMoveTest, LeansTowardTheTargetButStaysInsideTheDiscAroundTheAnchor) {
  struct Case {
    Vec3 target;
    // A target outside the disc is pulled back along its own direction: (1.8, 2.4) is 3 long, and
    // scaled to 0.5 it becomes (0.3, 0.4). A target inside is reached exactly.
    Vec3 settles;
  };
  const std::vector<Case> cases{
      {anchor + Vec3{1.8f, 2.4f, 0.0f}, anchor + Vec3{0.3f, 0.4f, 0.0f}},  // 3 away
      {anchor + Vec3{-3.0f, 0.0f, 0.0f}, anchor + Vec3{-0.5f, 0.0f, 0.0f}},
      {anchor + Vec3{0.1f, -0.2f, 0.0f}, anchor + Vec3{0.1f, -0.2f, 0.0f}},  // inside
  };
  for (const auto& c : cases) {
    auto* actor = world.addActor<NoFind, HeroMove, NoShoot>(anchor);
    actor->target = c.target;
    actor->hasTarget = true;
    float farthest = 0.0f;
    for (int i = 0; i < 200; ++i) {
      world.frames(1, 1.0f / 60.0f);
      // Taken after each frame, so leaving the disc on the way is caught even if the actor settles
      // inside it.
      farthest = std::max(farthest, Vec3::distance(actor->position(), anchor));
    }
    EXPECT_LE(farthest, 0.5f + 1e-5f);
    EXPECT_NEAR(actor->position().x, c.settles.x, 1e-4f);
    EXPECT_NEAR(actor->position().y, c.settles.y, 1e-4f);
    EXPECT_NEAR(actor->position().z, c.settles.z, 1e-4f);
    actor->gameObject().destroy();
  }
}

TEST_F(HeroMoveTest, StandsWithoutATarget) {
  auto* actor = world.addActor<NoFind, HeroMove, NoShoot>(anchor);
  // Set well away from the anchor, so a mover that ignored hasTarget would visibly move.
  actor->target = {3.0f, 3.0f, 0.0f};
  actor->hasTarget = false;
  world.frames(30);
  EXPECT_EQ(actor->position(), anchor);
}

}  // namespace
}  // namespace nimbrel
