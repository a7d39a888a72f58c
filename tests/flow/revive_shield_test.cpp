/*
 * Measures how long the hero is spared after a revive by placing bullets on it at chosen moments.
 * The battle is lost by destroying the hero, the offer is accepted, and each row then moves time
 * forward to its moment and compares the health before and after one bullet.
 */
#include <gtest/gtest.h>

#include "flow/revive_controller.h"
#include "flow_world.h"
#include "platform/scene/game_object.h"
#include "support/battle_world.h"

namespace nimbrel {
namespace {

using testing::BattleWorld;

// After a revive the ship shrugs off hits for 3 s of game time, and only then.
TEST(ReviveShield, SparesTheHeroForThreeSecondsAfterARevive) {
  BattleWorld w({.level = 3});
  ASSERT_TRUE(w.startBattle());
  w.hero().destroy();
  ASSERT_TRUE(w.until([&] { return testing::countOf<ReviveController>(w) == 1; }, 2.0f));
  testing::tapOn<ReviveController>(w, "Revive");
  const int64_t full = w.hero().startHp;
  ASSERT_EQ(w.hero().getHp(), full);

  const struct {
    float at;  // seconds after the revive
    bool hurts;
  } rows[] = {{0.25f, false}, {1.5f, false}, {2.85f, false}, {3.25f, true}};
  float now = 0.0f;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.at);
    // Row times count from the revive, so only the difference from the previous row is waited.
    w.seconds(row.at - now);
    now = row.at;
    const int64_t before = w.hero().getHp();
    platform::GameObject* bullet =
        w.placeBullet(BulletType::Trapezoid, w.hero().gameObject().position(), 10);
    w.frames(3);
    EXPECT_EQ(before - w.hero().getHp(), row.hurts ? 10 : 0);
    EXPECT_FALSE(bullet->activeSelf()) << "the ship removes the bullet either way";
  }
}

}  // namespace
}  // namespace nimbrel
