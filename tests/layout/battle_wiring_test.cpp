/*
 * Checks that hits, weapons, effects, rewards and bullet colours work together in a running
 * battle. Every test builds its own BattleWorld and requires startBattle() to succeed before it
 * spawns an enemy, places a bullet or triggers an event. It then advances time by frames, by
 * seconds or until a condition holds, and compares hit points, active bullets, materials or counts
 * of named objects. Kills, money, the spawner and the orb are reached through static members, so
 * these tests rely on a new battle starting with fresh values there.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "combat/enemy.h"
#include "combat/spawner.h"
#include "flow/flow_world.h"
#include "hero/orb.h"
#include "hero/progress_bar.h"
#include "platform/render/material.h"
#include "platform/render/sprite_renderer.h"
#include "support/battle_world.h"

namespace nimbrel {
namespace {

using platform::GameObject;
using platform::Material;
using platform::Vec3;
using testing::BattleWorld;

// Bullets placed here must overlap the hero: the rows that expect the hero to be hit depend on it.
const Vec3 kHeroSpot{0.0f, -2.0f, -0.5f};

// The results become test name suffixes, which googletest wants unique within a suite. Two kinds
// that both fall through to "Other" in one suite would clash.
std::string nameOf(EnemyType t) {
  switch (t) {
    case EnemyType::Trapezoid:
      return "Trapezoid";
    case EnemyType::Tricher:
      return "Tricher";
    case EnemyType::Kite:
      return "Kite";
    case EnemyType::Driver:
      return "Driver";
    case EnemyType::Thinker:
      return "Thinker";
    default:
      return "Other";
  }
}

// An object without a renderer or material reports Gradient, which the flash tests never expect,
// so a lost material cannot pass for Normal or Flash.
Material::Kind materialOf(GameObject* enemy) {
  auto* sr = enemy->getComponent<platform::SpriteRenderer>();
  return sr && sr->material ? sr->material->kind : Material::Kind::Gradient;
}

// Who a resting bullet hurts, by the tags and trigger categories of the real templates.
struct BulletHit {
  const char* name;
  BulletType bullet;
  // Chooses both where the bullet is put and whose loss is measured: the hero's if true, the
  // enemy's if false.
  bool onHero;
  bool hurts;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BulletHit.
void PrintTo(const BulletHit& r, std::ostream* os) {
  *os << r.name;
}

class BulletTargets : public ::testing::TestWithParam<BulletHit> {};

TEST_P(BulletTargets, OnlyTheOtherSideTakesTheBulletsDamage) {
  const BulletHit& row = GetParam();
  BattleWorld w({.level = 40});
  ASSERT_TRUE(w.startBattle());
  // Far from the hero, so that nothing but the placed bullet reaches it in time.
  GameObject* enemy = w.spawn(EnemyType::Trapezoid, {2.0f, 3.5f, -0.5f});
  ASSERT_NE(enemy, nullptr);
  Enemy* e = enemy->getComponent<Enemy>();
  const int64_t heroHp = w.hero().getHp();
  const int64_t enemyHp = e->getHP();
  // The bullet carries 7 damage, so an enemy with more than that survives and its loss can be read
  // as exactly 7.
  ASSERT_GT(enemyHp, 7);

  GameObject* b = w.placeBullet(row.bullet, row.onHero ? kHeroSpot : enemy->position(), 7);
  ASSERT_NE(b, nullptr);
  w.frames(3);

  // The loss on the side where the bullet rests. The last check swaps the two sides, so damage
  // that lands on the wrong one is caught too.
  const int64_t lost = row.onHero ? heroHp - w.hero().getHp() : enemyHp - e->getHP();
  EXPECT_EQ(lost, row.hurts ? 7 : 0);
  EXPECT_EQ(b->activeSelf(), !row.hurts) << "a bullet that hits returns to its pool";
  EXPECT_EQ(row.onHero ? enemyHp - e->getHP() : heroHp - w.hero().getHp(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Tags, BulletTargets,
    ::testing::Values(BulletHit{"HeroOnEnemy", BulletType::Hero, false, true},
                      BulletHit{"HeroOnHero", BulletType::Hero, true, false},
                      BulletHit{"TrapezoidOnHero", BulletType::Trapezoid, true, true},
                      BulletHit{"TricherOnHero", BulletType::Tricher, true, true},
                      BulletHit{"ThinkerOnHero", BulletType::Thinker, true, true},
                      BulletHit{"TrapezoidOnEnemy", BulletType::Trapezoid, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The hero's own fire finishes each kind that keeps its distance.
class HeroFire : public ::testing::TestWithParam<EnemyType> {};

// No bullet is placed here: the kill has to come from the hero's own firing within four seconds.
// The wait needs exactly one kill, so nothing else may die in the meantime.
TEST_P(HeroFire, KillsAPlacedEnemyAndPaysItsReward) {
  BattleWorld w({.level = 2, .shipLevel = 100});
  ASSERT_TRUE(w.startBattle());
  GameObject* enemy = w.spawn(GetParam(), {0.8f, 2.5f, -0.5f});
  ASSERT_NE(enemy, nullptr);
  EXPECT_TRUE(w.until([] { return Enemy::kills == 1; }, 4.0f)) << "the hero's bullets never killed";
  EXPECT_FALSE(enemy->activeSelf());
  EXPECT_GT(ProgressBar::levelMoney, 0);
  EXPECT_EQ(w.hero().getHp(), w.hero().startHp) << "killed before it could fire";
}

// Kite is left out because it closes in on the hero; the ramming test covers it.
INSTANTIATE_TEST_SUITE_P(Kinds, HeroFire,
                         ::testing::Values(EnemyType::Trapezoid, EnemyType::Tricher,
                                           EnemyType::Driver, EnemyType::Thinker),
                         [](const auto& info) { return nameOf(info.param); });

// Each kind's weapon as a player sees it: what leaves the enemy in one volley, and the sound.
struct Volley {
  EnemyType kind;
  BulletType bullet;
  // How many bullets are in flight right after the first shot; 0 for a beam.
  int bullets;
  const char* sound;
};

void PrintTo(const Volley& r, std::ostream* os) {
  *os << r.sound;
}

class KindWeapons : public ::testing::TestWithParam<Volley> {};

TEST_P(KindWeapons, FireTheirOwnVolleyAndHurtTheHero) {
  const Volley& row = GetParam();
  BattleWorld w({.level = 40});
  ASSERT_TRUE(w.startBattle());
  GameObject* enemy = w.spawn(row.kind, {0.0f, 1.5f, -0.5f});
  ASSERT_NE(enemy, nullptr);
  const int64_t damage = enemy->getComponent<Enemy>()->getDamage();
  ASSERT_GT(damage, 0);
  const BulletType enemyBullets[] = {BulletType::Trapezoid, BulletType::Tricher,
                                     BulletType::Thinker};
  // A beam puts no bullet in flight, so a loss of hero hit points counts as firing too. Without
  // that the Driver row would never be seen to fire.
  auto anyFired = [&] {
    int n = 0;
    for (BulletType t : enemyBullets) n += w.activeBullets(t);
    return n > 0 || w.hero().getHp() < w.hero().startHp;
  };
  w.seconds(1.3f);
  EXPECT_FALSE(anyFired()) << "no enemy fires in its first 1.5 s";
  ASSERT_TRUE(w.until(anyFired, 3.0f)) << "it never fired";

  // Counted as soon as firing is seen, because bullets that hit go back to their pool and drop out
  // of the count. For Thinker this expects 2 of its own and 0 of the others. Driver's row names
  // the Hero type, which is not in the list, so all three must be 0.
  for (BulletType t : enemyBullets)
    EXPECT_EQ(w.activeBullets(t), t == row.bullet ? row.bullets : 0) << int(t);
  EXPECT_TRUE(testing::sounding(w, row.sound));
  EXPECT_TRUE(w.until([&] { return w.hero().getHp() < w.hero().startHp; }, 2.0f))
      << "the hero lost no hit points";
  // One physics step at most a frame: the first loss is one bullet, one volley or one beam step.
  const int64_t lost = w.hero().startHp - w.hero().getHp();
  // Thinker's two bullets may land in the same step or one after the other, so both one and two
  // times the damage pass. For Driver the second product is 0, which cannot match after a loss, so
  // only a single damage passes.
  EXPECT_TRUE(lost == damage || lost == row.bullets * damage) << lost << " of " << damage;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, KindWeapons,
    ::testing::Values(Volley{EnemyType::Trapezoid, BulletType::Trapezoid, 1, "TrapezoidShoot"},
                      Volley{EnemyType::Tricher, BulletType::Tricher, 1, "TricherShoot"},
                      Volley{EnemyType::Thinker, BulletType::Thinker, 2, "ThinkerShoot"},
                      // The beam fires no bullet at all.
                      Volley{EnemyType::Driver, BulletType::Hero, 0, "DriverShoot"}),
    [](const auto& info) { return nameOf(info.param.kind); });

class KiteRam : public ::testing::TestWithParam<int> {};

// The kite starts above the hero with a clear way down. The hero must lose the kite's damage
// exactly once, and the absence of enemy bullets at the end shows that the loss came from the ram.
TEST_P(KiteRam, DivesIntoTheHeroAndDiesOnIt) {
  BattleWorld w({.level = GetParam()});
  ASSERT_TRUE(w.startBattle());
  GameObject* kite = w.spawn(EnemyType::Kite, {0.0f, 0.0f, -0.5f});
  ASSERT_NE(kite, nullptr);
  const int64_t damage = kite->getComponent<Enemy>()->getDamage();
  ASSERT_GT(damage, 0);

  ASSERT_TRUE(w.until([] { return Enemy::kills == 1; }, 3.0f)) << "the kite never rammed";
  EXPECT_EQ(w.hero().getHp(), w.hero().startHp - damage);
  EXPECT_FALSE(kite->activeSelf());
  EXPECT_GT(ProgressBar::levelMoney, 0) << "a ram pays like any kill";
  EXPECT_EQ(w.activeBullets(BulletType::Trapezoid) + w.activeBullets(BulletType::Tricher) +
                w.activeBullets(BulletType::Thinker),
            0);
}

// Level 16 is the first whose patterns send kites.
INSTANTIATE_TEST_SUITE_P(Levels, KiteRam, ::testing::Values(16, 30, 200),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

TEST(HitFlash, BulletsAndTheOrbFlashTheEnemyForAMoment) {
  BattleWorld w({.level = 40});
  ASSERT_TRUE(w.startBattle());
  struct {
    const char* source;
    bool orb;
  } rows[] = {{"hero bullet", false}, {"orb", true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.source);
    // For the orb row the enemy appears right on the orb, so contact alone has to cause the flash
    // and no bullet is placed.
    const Vec3 at = row.orb ? Orb::I->gameObject().position() : Vec3{2.0f, 3.5f, -0.5f};
    GameObject* enemy = w.spawn(EnemyType::Trapezoid, at);
    ASSERT_NE(enemy, nullptr);
    EXPECT_EQ(materialOf(enemy), Material::Kind::Normal);
    if (!row.orb) w.placeBullet(BulletType::Hero, at, 1);
    EXPECT_TRUE(w.until([&] { return materialOf(enemy) == Material::Kind::Flash; }, 0.1f));
    // Clears this row's enemy off the field before the next one spawns.
    enemy->setActive(false);
    w.frames(1);
  }
}

TEST(HitFlash, EndsInTheNormalMaterialAfterATenthOfASecond) {
  BattleWorld w({.level = 40});
  ASSERT_TRUE(w.startBattle());
  const Vec3 at{2.0f, 3.5f, -0.5f};
  GameObject* enemy = w.spawn(EnemyType::Tricher, at);
  w.placeBullet(BulletType::Hero, at, 1);
  ASSERT_TRUE(w.until([&] { return materialOf(enemy) == Material::Kind::Flash; }, 0.1f));
  // Two samples bracket the tenth of a second: about 0.05 s after the flash is seen it must still
  // show, and at about 0.15 s it must be over.
  w.seconds(0.05f);
  EXPECT_EQ(materialOf(enemy), Material::Kind::Flash);
  w.seconds(0.1f);
  EXPECT_EQ(materialOf(enemy), Material::Kind::Normal);
}

// Each event shows its own effect and none of the others.
TEST(BattleEffects, EachEventShowsItsOwnEffect) {
  BattleWorld w({.level = 40});
  ASSERT_TRUE(w.startBattle());
  w.seconds(0.6f);  // the held release's marker is gone
  // Coins come with a kill too; another test counts them.
  const char* effects[] = {"Explosion", "BulletHit", "SpawnMarker"};
  struct Row {
    const char* event;
    std::function<void()> cause;
    const char* shows;
  };
  Row rows[] = {
      {"kill",
       [&] {
         Enemy* e = w.spawn(EnemyType::Thinker, {1.0f, 3.0f, -0.5f})->getComponent<Enemy>();
         // Damage equal to its remaining hit points kills the enemy without a bullet, so no
         // BulletHit effect should appear with the explosion.
         e->takeDamage(e->getHP());
       },
       "Explosion"},
      {"bullet on the hero", [&] { w.placeBullet(BulletType::Trapezoid, kHeroSpot, 1); },
       "BulletHit"},
      {"release",
       [&] { Spawner::I->startRoutine(Spawner::I->_spawnEnemy(0.5f, EnemyType::Trapezoid)); },
       "SpawnMarker"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.event);
    // Counts are taken afresh for each row, so effects left over from an earlier row do not count
    // as new ones.
    std::map<std::string, int> before;
    for (const char* e : effects) before[e] = w.objectsNamed(e);
    row.cause();
    w.frames(3);
    for (const char* e : effects) {
      const int added = w.objectsNamed(e) - before[e];
      EXPECT_EQ(added, std::string(e) == row.shows ? 1 : 0) << e;
    }
  }
}

TEST(BattleEffects, AKillSendsCoinsToTheCounter) {
  BattleWorld w({.level = 40});
  ASSERT_TRUE(w.startBattle());
  Enemy* e = w.spawn(EnemyType::Trapezoid, {1.0f, 3.0f, -0.5f})->getComponent<Enemy>();
  const int before = w.objectsNamed("Coin");
  e->takeDamage(e->getHP());
  // Counted with no frame in between, before any coin can move on or disappear.
  const int coins = w.objectsNamed("Coin") - before;
  EXPECT_GE(coins, 4);
  EXPECT_LE(coins, 7);
}

// The hero bullet's colour comes from the saved ship level, also on a fresh start.
struct BulletColour {
  int shipLevel;
  // Index into the sprites loaded from the bullet sheet.
  size_t sprite;
};

void PrintTo(const BulletColour& r, std::ostream* os) {
  *os << "ship level " << r.shipLevel << ", colour " << r.sprite;
}

class HeroBulletColour : public ::testing::TestWithParam<BulletColour> {};

TEST_P(HeroBulletColour, MatchesTheSavedShipLevelAfterARestart) {
  BattleWorld w({.level = 2, .shipLevel = GetParam().shipLevel});
  ASSERT_TRUE(w.startBattle());
  ASSERT_NE(w.spawn(EnemyType::Trapezoid, {0.0f, 3.0f, -0.5f}), nullptr);
  ASSERT_TRUE(w.until([&] { return w.activeBullets(BulletType::Hero) > 0; }, 1.0f));
  const auto& colours = w.scene().resources().loadAll("Sprites/Bullets/bullets");
  ASSERT_LT(GetParam().sprite, colours.size());
  // Pool 0 holds the hero's bullets. Empty slots and resting bullets are skipped, since only those
  // in flight show the colour in use.
  for (const auto& b : (*Spawner::I->bullets)[0]) {
    if (!b || !b->activeSelf()) continue;
    EXPECT_EQ(b->getComponent<platform::SpriteRenderer>()->sprite->name,
              colours[GetParam().sprite]->name);
  }
}

// Up to 196 the rows fit (level / 5) % 5 in whole numbers: 24 gives 4, 25 wraps to 0, and 33 gives
// 6 % 5 = 1. Level 640 would give 128 % 5 = 3 but expects 4, so the cycle must not go on without
// end: high levels keep the last colour.
INSTANTIATE_TEST_SUITE_P(ShipLevels, HeroBulletColour,
                         ::testing::Values(BulletColour{0, 0}, BulletColour{4, 0},
                                           BulletColour{7, 1}, BulletColour{12, 2},
                                           BulletColour{24, 4}, BulletColour{25, 0},
                                           BulletColour{33, 1}, BulletColour{195, 4},
                                           BulletColour{196, 4}, BulletColour{640, 4}),
                         [](const auto& info) {
                           // Named by ship level, as colours repeat between rows and test names
                           // must be unique.
                           return "Ship" + std::to_string(info.param.shipLevel);
                         });

}  // namespace
}  // namespace nimbrel
