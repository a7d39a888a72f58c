/*
 * Checks how a player profile's limits shape automated play, first on the pilot alone and then on
 * whole runs. The reaction tests put one enemy or bullet into a started battle and time how long
 * the pilot takes to aim at it. Whole runs go through a helper that saves a start level, lets the
 * automated player fight, and samples pointer and enemies as it goes. One suite holds those
 * samples against the profile's speed and reaction limits, the other compares two runs of the same
 * seed with each other and with fixed results.
 */
#include "autoplay/player_profile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <ostream>
#include <string>

#include "autoplay/autoplayer.h"
#include "autoplay/orb_pilot.h"
#include "combat/enemy.h"
#include "economy/data.h"
#include "platform/scene/camera.h"
#include "support/battle_world.h"
#include "support/game_world.h"
#include "weapons/bullet.h"

namespace nimbrel {
namespace {

using platform::Vec2;
using platform::Vec3;

// gtest needs these suffixes to be unique within a suite and made of letters, digits and
// underscores, so a profile's name has to keep to that as well.
std::string nameOf(const ::testing::TestParamInfo<const PlayerProfile*>& info) {
  return std::string(info.param->name);
}

TEST(PlayerProfile, EachIsFoundByItsNameAndOnlyTheExpertHasNoLimits) {
  EXPECT_EQ(PlayerProfile::names(), "casual|skilled|expert");
  for (const PlayerProfile* p : PlayerProfile::ALL) EXPECT_EQ(PlayerProfile::named(p->name), p);
  EXPECT_EQ(PlayerProfile::named("keys"), nullptr);
  EXPECT_EQ(PlayerProfile::named(""), nullptr);
  // Each profile is a stronger hand than the one before it.
  EXPECT_LT(PlayerProfile::CASUAL.pointerSpeed, PlayerProfile::SKILLED.pointerSpeed);
  EXPECT_GT(PlayerProfile::CASUAL.reactionSeconds, PlayerProfile::SKILLED.reactionSeconds);
  EXPECT_GT(PlayerProfile::CASUAL.aimNoise, PlayerProfile::SKILLED.aimNoise);
  const PlayerProfile& e = PlayerProfile::EXPERT;
  // One sum covers three limits: it is 0 only if all of them are 0, given that none is negative.
  EXPECT_EQ(e.pointerSpeed + e.reactionSeconds + e.aimNoise, 0.0f);
}

// The pilot of a profile, aiming exactly, so that only its reaction time is under test.
class Reaction : public ::testing::TestWithParam<const PlayerProfile*> {
 protected:
  PlayerProfile steady() const {
    PlayerProfile p = *GetParam();
    p.aimNoise = 0.0f;
    return p;
  }
  // Seconds from the thing appearing to the pilot first aiming at all, asked every frame.
  template <class Appear>
  double firstAim(testing::BattleWorld& w, const PlayerProfile& profile, Appear appear) {
    // One pilot answers every question of a run, so what it has noticed on earlier frames can
    // count towards its reaction time.
    OrbPilot pilot(profile);
    EXPECT_FALSE(pilot.aim(w.scene())) << "nothing in sight yet";
    w.frames(1);
    appear();
    // Taken after the thing has appeared and before the next frame, so an aim on the first pass of
    // the loop counts as 0 seconds.
    const double shown = w.scene().time().realtime;
    for (int i = 0; i < 120; ++i) {
      if (pilot.aim(w.scene())) return w.scene().time().realtime - shown;
      w.frames(1);
    }
    // No aim in 120 tries gives a time so large that the callers' upper bound fails, while their
    // lower bound alone would pass.
    return 1e9;
  }
};

TEST_P(Reaction, AnEnemyIsSweptOnlyOnceItHasBeenInSightForTheReactionTime) {
  testing::BattleWorld w;
  ASSERT_TRUE(w.startBattle());
  const PlayerProfile p = steady();
  const double seen = firstAim(w, p, [&] {
    // An ASSERT inside the lambda leaves only the lambda: a failed spawn is reported, but the
    // timing loop still runs to its end.
    ASSERT_NE(w.spawn(EnemyType::Trapezoid, {0.5f, 2.0f, -0.5f}), nullptr);
  });
  // The tiny allowance absorbs rounding in the clock's sums. The upper bound leaves two frames of
  // slack, as the pilot can answer only when a frame asks it.
  EXPECT_GE(seen, double(p.reactionSeconds) - 1e-9);
  EXPECT_LT(seen, double(p.reactionSeconds) + 2.0 / 60.0) << "and then without waiting more";
}

TEST_P(Reaction, ABulletIsCaughtOnlyOnceItHasBeenInSightForTheReactionTime) {
  testing::BattleWorld w;
  ASSERT_TRUE(w.startBattle());
  Vantor& hero = w.hero();
  // Multiplying before dividing matters in integers: with 100 hit points this takes 600 / 10 = 60,
  // whereas 6 / 10 on its own would be 0.
  hero.takeDamage(hero.startHp * 6 / 10);  // in danger: every incoming bullet is worth catching
  const PlayerProfile p = steady();
  const double seen = firstAim(w, p, [&] {
    platform::GameObject* b =
        w.placeBullet(BulletType::Trapezoid, hero.position() + Vec3{0.0f, 2.0f, 0.0f}, 1);
    ASSERT_NE(b, nullptr);
    b->getComponent<Bullet>()->setProps({0.0f, -1.0f, 0.0f}, 1.0f, 1);
  });
  EXPECT_GE(seen, double(p.reactionSeconds) - 1e-9);
  EXPECT_LT(seen, double(p.reactionSeconds) + 2.0 / 60.0);
}

INSTANTIATE_TEST_SUITE_P(Profiles, Reaction,
                         ::testing::Values(&PlayerProfile::CASUAL, &PlayerProfile::SKILLED,
                                           &PlayerProfile::EXPERT),
                         nameOf);

struct Played {
  AutoplaySummary summary;
  int64_t money = 0;
  bool finished = false;
  float fastest = 0.0f;  // the longest pointer step between two frames, in world units a second
  // The shortest such wait. It stays at 1e9 if no press ever follows an enemy, which the upper
  // bound in the test then catches.
  double firstPressAfterEnemy = 1e9;  // seconds, over the battles
};

// The profile's player from a save at the start level, watched frame by frame.
Played play(const PlayerProfile& profile, uint64_t seed, int64_t battles, int32_t startLevel) {
  testing::GameWorld w(seed);
  // The level has to be in the store before start() is called, because that is what brings the
  // game up from the save.
  w.store.setInt("GameLevel", startLevel);
  w.store.save();
  w.start();
  auto* player = w.scene().createObject("Autoplayer")->addComponent<Autoplayer>();
  player->battles = battles;
  // The player gets only a pointer, so the profile must outlive the run.
  player->profile = &profile;
  Played r;
  const platform::Input& input = w.scene().input();
  std::optional<Vec2> last;
  double enemySince = -1.0;  // below 0: no enemy in sight
  bool pressedSince = false;
  bool held = false;
  // The condition doubles as the watcher: each check takes its samples before it tells whether the
  // player is done. The time limit grows with the battles, 600 seconds for two.
  r.finished = w.until(
      [&] {
        const platform::Camera* cam = platform::Camera::main();
        // A press is the change from not held to held, so this must be worked out before held
        // takes the new state.
        const bool pressed = input.pointerHeld() && !held;
        held = input.pointerHeld();
        if (cam && held) {
          const Vec2 at = input.pointerPosition();
          // Screen distance covered by one world unit. With 50 to the unit, a step of 10 between
          // two frames is 10 / 50 * 60 = 12 units a second.
          const float perUnit =
              std::fabs(cam->worldToScreen({1, 0, 0}).x - cam->worldToScreen({0, 0, 0}).x);
          if (last)
            r.fastest =
                std::max(r.fastest, std::hypot(at.x - last->x, at.y - last->y) / perUnit * 60.0f);
          // Kept when the pointer is released, so the way from the end of one touch to the start
          // of the next counts as a single step too.
          last = at;
        }
        const bool enemies = !w.scene().findObjectsOfType<Enemy>().empty();
        const double now = w.scene().time().realtime;
        // Once no enemy is left the wait starts afresh, and the next one to appear gets a first
        // press of its own.
        if (!enemies) {
          enemySince = -1.0;
          pressedSince = false;
        } else if (enemySince < 0.0) {
          enemySince = now;
        }
        // Runs after enemySince is set, so a press in the very frame an enemy appears counts as a
        // wait of 0.
        if (enemySince >= 0.0 && !pressedSince && pressed) {
          pressedSince = true;
          r.firstPressAfterEnemy = std::min(r.firstPressAfterEnemy, now - enemySince);
        }
        return player->finished();
      },
      300.0f * float(battles));
  r.summary = player->summary();
  r.money = Data::money;
  return r;
}

class InPlay : public ::testing::TestWithParam<const PlayerProfile*> {};

TEST_P(InPlay, ThePointerKeepsToItsSpeedAndWaitsOutTheReaction) {
  const PlayerProfile& p = *GetParam();
  const Played r = play(p, 4, 2, 12);
  ASSERT_TRUE(r.finished);
  ASSERT_GT(r.fastest, 0.0f) << "the pointer moved";
  // The margin of a thousandth is for float rounding on the way from screen to world units.
  EXPECT_LE(r.fastest, p.pointerSpeed * 1.001f);
  // The first touch of a battle comes once the first enemy has been in sight long enough (a
  // press takes effect the frame after it is made).
  EXPECT_GE(r.firstPressAfterEnemy, double(p.reactionSeconds));
  EXPECT_LT(r.firstPressAfterEnemy, 1.0);
}

// The expert is left out because its speed of 0 means no limit, and the bound on the fastest step
// would fail for it.
INSTANTIATE_TEST_SUITE_P(Profiles, InPlay,
                         ::testing::Values(&PlayerProfile::CASUAL, &PlayerProfile::SKILLED),
                         nameOf);

// In each row won and lost add up to battles, and level is startLevel plus won: from 30, two wins
// and a loss end at 32.
struct Pinned {
  const PlayerProfile* profile;
  int32_t startLevel;
  int64_t battles;
  int64_t won;
  int64_t lost;
  int32_t level;
  int64_t money;
  int64_t upgrades;
};

// gtest picks this up by its name and argument types. Without it a failing case would be shown as
// raw bytes.
void PrintTo(const Pinned& p, std::ostream* os) {
  *os << p.profile->name << " from level " << p.startLevel;
}

class ProfilePinned : public ::testing::TestWithParam<Pinned> {};

// The same seed plays the same way twice, noise and all; any change to a profile or to the
// way it plays moves one of these.
TEST_P(ProfilePinned, SeededRunRepeatsAndEndsAsPinned) {
  const Pinned& p = GetParam();
  const Played a = play(*p.profile, 1, p.battles, p.startLevel);
  const Played b = play(*p.profile, 1, p.battles, p.startLevel);
  ASSERT_TRUE(a.finished);
  EXPECT_EQ(a.summary.text(false), b.summary.text(false));
  EXPECT_EQ(a.money, b.money);
  EXPECT_EQ(a.summary.battlesWon, p.won);
  EXPECT_EQ(a.summary.battlesLost, p.lost);
  EXPECT_EQ(a.summary.levelReached, p.level);
  EXPECT_EQ(a.money, p.money);
  EXPECT_EQ(a.summary.upgradesBought, p.upgrades);
}

INSTANTIATE_TEST_SUITE_P(Seeds, ProfilePinned,
                         ::testing::Values(Pinned{&PlayerProfile::CASUAL, 1, 3, 3, 0, 4, 944, 4},
                                           Pinned{&PlayerProfile::CASUAL, 30, 3, 0, 3, 30, 645, 2},
                                           Pinned{&PlayerProfile::SKILLED, 1, 3, 3, 0, 4, 1610, 1},
                                           Pinned{&PlayerProfile::SKILLED, 30, 3, 2, 1, 32, 1782,
                                                  2}),
                         [](const ::testing::TestParamInfo<Pinned>& info) {
                           // Profile and start level alone make the name, as in casualFrom30, so
                           // two rows may not share both.
                           return std::string(info.param.profile->name) + "From" +
                                  std::to_string(info.param.startLevel);
                         });

}  // namespace
}  // namespace nimbrel
