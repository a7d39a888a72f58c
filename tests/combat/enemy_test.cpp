/*
 * Checks how an enemy takes damage, changes its look, pays out and dies, often by calling its
 * trigger and damage methods directly instead of waiting for collisions. The fixture owns a battle
 * scene and adds a template for a probe enemy whose hit points a test can choose, while watch()
 * builds a scene per kind and lets frames run so that the kinds can be compared. Switching an
 * object off and on starts a new life, with a new bonus roll and a disarmed gun. Level, enemy
 * count, orb damage, kills and money are statics, so a test sets them before the call that depends
 * on them.
 */
#include "combat/enemy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "battle/damage_tally.h"
#include "combat/ability_boost_bonus.h"
#include "combat/combat_scene.h"
#include "combat/enemy_kind.h"
#include "combat/no_bonus.h"
#include "combat/straight_move.h"
#include "economy/letter_notation_system.h"
#include "hero/orb_addon.h"
#include "weapons/multi_shoot.h"
#include "weapons/simple_shoot.h"

namespace nimbrel {
namespace {

using platform::GameObject;
using platform::Vec3;

// An enemy with a damage coefficient of 1 (its damage is the level factor) whose life can be
// started with a chosen number of hit points and the default look.
class ProbeEnemy : public Enemy {
 public:
  // The probe answers as a tricher, so its look is compared with the tricher's sprite sheet.
  EnemyType getType() const override { return EnemyType::Tricher; }
  double getHPCoeff() const override { return 1.11241; }
  double getDamageCoeff() const override { return 1.0; }
  // Both look callbacks are set to the default ones, so the sprite follows the damage stages
  // whatever bonus the life had rolled. The hit points are set first, then the sprite and label
  // are brought into line with them.
  void startLife(int64_t startHp) {
    hp = startHp;
    setSkin = [this] { setDefaultSkin(); };
    updateSkin = [this] { updateDefaultSkin(); };
    setSkin();
    formatHP();
  }
  int32_t stage() const { return skinID; }
};

class EnemyTest : public ::testing::Test {
 protected:
  // The scene member is built before this body runs and switches Data::isGame on, so the flag can
  // only be turned off here. The probe template has to be registered before probe() instantiates
  // it.
  EnemyTest() {
    Data::isGame = false;
    world.scene.resources().addTemplate(
        "Prefabs/Probe", [](platform::Scene& s, const platform::Template&) {
          auto* root = s.createTemplateRoot("Probe");
          root->setTag("enemy");
          root->addComponent<platform::SpriteRenderer>();
          auto* text = s.createObject("HP", root)->addComponent<platform::TextMesh>();
          root->addComponent<ProbeEnemy>()->hpField = text;
          return root;
        });
  }
  ProbeEnemy* probe(Vec3 at = {0, 2, -0.5f}) {
    GameObject* o = world.scene.instantiate("Prefabs/Probe");
    o->setPosition(at);
    return o->getComponent<ProbeEnemy>();
  }
  static const platform::SpritePtr& spriteOf(const Enemy& e) {
    return e.getComponent<platform::SpriteRenderer>()->sprite;
  }
  static const platform::MaterialPtr& materialOf(const Enemy& e) {
    return e.getComponent<platform::SpriteRenderer>()->material;
  }
  static const std::string& labelOf(const Enemy& e) { return e.hpField->text; }
  // Takes the bullet from the hero's pool and arms it with the given damage. Tests pass it to
  // onTriggerEnter themselves, so the hit does not depend on where the bullet is.
  GameObject* heroBullet(int64_t damage) {
    GameObject* b = world.spawner->getEntity(BulletType::Hero);
    b->setActive(true);
    b->getComponent<Bullet>()->setProps({0, 1, 0}, 0.0f, damage);
    return b;
  }
  testing::CombatScene world;
};

// The hits add up on one enemy, so the order of the rows matters. The stages agree with the whole
// part of 4 * hp / 100: 75 gives 3, while 74 gives 2.96 and so 2. Each boundary is tested on both
// sides for that reason.
TEST_F(EnemyTest, LookFollowsTheQuarterOfHitPointsLeft) {
  struct Hit {
    int64_t damage;
    int64_t hpAfter;
    int32_t stage;
  };
  // 100 hit points: stage 3 down to 75, 2 down to 50, 1 down to 25, then 0.
  // A harmless hit at full health reads as stage 4, shown as 3.
  const std::vector<Hit> hits{{0, 100, 3}, {25, 75, 3}, {1, 74, 2}, {24, 50, 2},
                              {1, 49, 1},  {24, 25, 1}, {1, 24, 0}, {23, 1, 0}};
  ProbeEnemy* e = probe();
  e->startLife(100);
  EXPECT_EQ(spriteOf(*e), world.sheetSprite(EnemyType::Tricher, 3));
  EXPECT_EQ(materialOf(*e), world.normal);
  for (const auto& h : hits) {
    e->takeDamage(h.damage);
    EXPECT_EQ(e->getHP(), h.hpAfter);
    EXPECT_EQ(e->stage(), h.stage) << "at " << h.hpAfter;
    EXPECT_EQ(spriteOf(*e), world.sheetSprite(EnemyType::Tricher, h.stage)) << "at " << h.hpAfter;
    EXPECT_EQ(labelOf(*e), LetterNotationSystem::FormatNumber(double(h.hpAfter), 1));
  }
  EXPECT_TRUE(e->gameObject().activeSelf());
}

// A killing hit is not subtracted: the enemy is switched off with the hit points it had before the
// hit. Code that wants to know whether an enemy is dead must therefore not look for zero hit
// points.
TEST_F(EnemyTest, DamageOfAllRemainingHitPointsKillsAndLeavesHitPointsAndLabel) {
  ProbeEnemy* e = probe();
  e->startLife(100);
  const std::string label = labelOf(*e);
  e->takeDamage(99);
  EXPECT_TRUE(e->gameObject().activeSelf()) << "one hit point left";
  e->takeDamage(1);
  EXPECT_FALSE(e->gameObject().activeSelf());
  EXPECT_EQ(e->getHP(), 1);
  EXPECT_EQ(Enemy::kills, 1);

  // The second probe dies from full health in a single hit. It started with the same 100 points as
  // the first, so the label saved from that one serves as the expected text.
  ProbeEnemy* f = probe();
  f->startLife(100);
  f->takeDamage(100);
  EXPECT_FALSE(f->gameObject().activeSelf());
  EXPECT_EQ(f->getHP(), 100);
  EXPECT_EQ(labelOf(*f), label);
}

// Two bullets, a direct hit and a direct destroy() all reach the same enemy with no frame in
// between. Only the first may pay, count, explode, sound and shake; the others must find the enemy
// already dead.
TEST_F(EnemyTest, DeathPaysCountsAndShowsOnceHoweverManyKillingHitsArriveInOneStep) {
  world.frames(1);
  GameObject* o = world.spawn(EnemyType::Trapezoid, {1.0f, 2.0f, -0.5f});
  auto* e = o->getComponent<Trapezoid>();
  GameObject* first = heroBullet(1'000'000);
  GameObject* second = heroBullet(1'000'000);
  e->onTriggerEnter(*first);
  e->onTriggerEnter(*second);
  e->takeDamage(1'000'000);
  e->destroy();

  EXPECT_EQ(Enemy::kills, 1);
  // The share is 250 / 15 = 16, and the jitter spans -3 to +4, which gives 13 to 20. Two payments
  // would come to at least 26, so the upper bound catches a double reward.
  EXPECT_GE(ProgressBar::levelMoney, 13) << "one reward at level 1 with 15 enemies";
  EXPECT_LE(ProgressBar::levelMoney, 20);
  EXPECT_FALSE(o->activeSelf());
  EXPECT_FALSE(first->activeSelf()) << "the bullet returns to its pool";
  EXPECT_EQ(world.objectsNamed("Explosion"), 1) << "one explosion";
  EXPECT_EQ(world.soundsOf(SoundType::EnemyDestroy), 1);
  EXPECT_EQ(world.haptics.played,
            std::vector<platform::HapticPattern>{platform::HapticPattern::LightImpact});
  auto* shake = platform::Camera::main()->getComponent<platform::CameraShake>();
  EXPECT_FLOAT_EQ(shake->currentAmplitude(), 0.35f);
  for (auto* root : world.scene.roots())
    if (root->name() == "Explosion") {
      EXPECT_EQ(root->position(), (Vec3{1.0f, 2.0f, -0.5f}));
    }
  ASSERT_EQ((*world.spawner->enemies)[0].size(), 1u) << "the dead enemy stays in its pool";
}

// Each kind's damage is a fixed share of the level factor, cut to a whole number. The kite's rows
// fit a share of 0.42: a factor of 211 gives 88.62 and so 88. A factor of 10 leaves the driver and
// the thinker with 0.
TEST_F(EnemyTest, DamageByLevelAndKindIsFixedWhenTheObjectIsCreated) {
  struct Row {
    int32_t level;
    int64_t q;
    int64_t trapezoid, tricher, kite, driver, thinker;
  };
  const std::vector<Row> rows{{1, 10, 2, 1, 4, 0, 0},
                              {26, 211, 42, 33, 88, 2, 8},
                              {36, 272, 54, 43, 114, 2, 11},
                              {100, 527, 105, 84, 221, 5, 21},
                              // The coefficient times the factor in single precision would
                              // give the kite 125 and 251 here.
                              {41, 300, 60, 48, 126, 3, 12},
                              {130, 600, 120, 96, 252, 6, 25}};
  for (const auto& r : rows) {
    // The level has to be set before the enemy is instantiated, because the damage is worked out
    // at creation and not looked up again.
    Data::gameLevel = r.level;
    // The order must match the order of the spawner's enemyTypes, since the loop uses one index
    // for both.
    const std::vector<int64_t> expected{r.trapezoid, r.tricher, r.kite, r.driver, r.thinker};
    for (size_t i = 0; i < expected.size(); ++i) {
      GameObject* o = world.scene.instantiate(*world.spawner->enemyTypes[i].obj);
      EXPECT_EQ(o->getComponent<Enemy>()->getDamage(), expected[i])
          << "level " << r.level << " kind " << i;
    }
    // The probe's coefficient is 1, so its damage shows the level factor itself.
    EXPECT_EQ(probe()->getDamage(), r.q) << "level factor at level " << r.level;
  }
  Data::gameLevel = 1;
  ProbeEnemy* early = probe();
  Data::gameLevel = 100;
  early->gameObject().setActive(false);
  early->gameObject().setActive(true);
  EXPECT_EQ(early->getDamage(), 10) << "a new life keeps the damage of its creation";
}

// What a player sees one kind do against a ship five units below it, in a scene of its own.
struct Conduct {
  float pace = 0.0f;         // units closed in the first second
  float rest = 0.0f;         // distance kept once settled
  bool settled = false;      // no longer moving
  int volleys = 0;           // in four seconds once settled
  float bulletSpeed = 0.0f;  // units per second
};

// Runs 21 seconds of game time in steps of 0.02 s: one second for the pace, fifteen to settle, one
// to confirm the standstill and four to count volleys. The level is set after the scene is built
// because building it resets the level to 1. The fixed seed gives every kind the same start.
Conduct watch(EnemyType type) {
  constexpr float kDt = 0.02f;
  constexpr int kPerSecond = 50;
  testing::CombatScene w(5);
  Data::gameLevel = 100;
  Vantor* hero = w.addHero({0.0f, -2.0f, -0.5f});
  // A shooting hero could kill the enemy being watched. The 60 seconds of invulnerability outlast
  // the whole 21 second watch.
  hero->canShoot = false;
  hero->getInvulnerability(60.0f);  // the driver's beam would end the watch early
  const GameObject& ship = hero->gameObject();
  GameObject* e = w.spawn(type, {0.0f, 3.0f, -0.5f});
  Conduct c;
  const Vec3 start = e->position();
  w.frames(kPerSecond, kDt);
  c.pace = Vec3::distance(e->position(), start);
  w.frames(15 * kPerSecond, kDt);
  const Vec3 before = e->position();
  w.frames(kPerSecond, kDt);
  c.rest = Vec3::distance(e->position(), ship.position());
  c.settled = Vec3::distance(e->position(), before) < 1e-4f;
  const BulletType bullet = enemyKind(type).bullet;
  std::vector<GameObject*> seen;
  GameObject* timed = nullptr;
  Vec3 timedFrom;
  int timedFrames = 0;
  for (int i = 0; i < 4 * kPerSecond; ++i) {
    w.frames(1, kDt);
    // The kite and the driver are given an empty list, so their volleys and bullet speed stay 0.
    const std::vector<GameObject*> now = type == EnemyType::Kite || type == EnemyType::Driver
                                             ? std::vector<GameObject*>{}
                                             : w.activeBullets(bullet);
    bool fired = false;
    // A bullet counts as new if it was not active in the previous frame. The flag is raised once
    // per frame however many new bullets there are, so a pair fired together is one volley. The
    // first new bullet is also kept for timing the speed.
    for (GameObject* b : now)
      if (std::find(seen.begin(), seen.end(), b) == seen.end()) {
        fired = true;
        if (!timed) {
          timed = b;
          timedFrom = b->position();
        }
      }
    if (fired) ++c.volleys;
    // In the frame where the bullet is picked it still stands at timedFrom, so counting begins one
    // frame later. A bullet that has gone back to its pool is no longer counted.
    if (timed && timed->activeSelf() && timedFrames < 5 && timed->position() != timedFrom)
      ++timedFrames;
    // Five frames of 0.02 s make 0.1 s, so a bullet that covered 0.3 units flies at 3 units per
    // second. The check for zero makes this run once.
    if (timedFrames == 5 && c.bulletSpeed == 0.0f)
      c.bulletSpeed = Vec3::distance(timed->position(), timedFrom) / (5.0f * kDt);
    seen = now;
  }
  return c;
}

// Nearly all the checks compare kinds with each other, so retuning one kind can break an
// expectation about another.
TEST(EnemyKinds, CloseInAtTheirOwnPaceHoldTheirOwnDistanceAndFireAtTheirOwnRate) {
  std::map<EnemyType, Conduct> c;
  for (EnemyType t : {EnemyType::Trapezoid, EnemyType::Tricher, EnemyType::Kite, EnemyType::Driver,
                      EnemyType::Thinker})
    c[t] = watch(t);
  const Conduct& trapezoid = c[EnemyType::Trapezoid];
  const Conduct& tricher = c[EnemyType::Tricher];
  const Conduct& kite = c[EnemyType::Kite];
  const Conduct& driver = c[EnemyType::Driver];
  const Conduct& thinker = c[EnemyType::Thinker];
  for (const auto& [type, k] : c) {
    SCOPED_TRACE(int(type));
    EXPECT_GT(k.pace, 0.1f) << "every kind comes for the ship";
    EXPECT_TRUE(k.settled) << "and stops once it is where it wants to be";
  }
  // The kite dives onto the ship; the others stand off, the sniping kinds farthest.
  EXPECT_LT(kite.rest, 0.05f);
  EXPECT_LT(trapezoid.rest, thinker.rest);
  EXPECT_LT(thinker.rest, tricher.rest);
  EXPECT_NEAR(driver.rest, tricher.rest, 0.06f);
  EXPECT_GT(trapezoid.rest, 1.0f);
  // The kite is much the quickest, the beam-firing driver the slowest.
  EXPECT_GT(kite.pace, 3.0f * tricher.pace);
  EXPECT_GT(tricher.pace, trapezoid.pace);
  EXPECT_NEAR(thinker.pace, trapezoid.pace, 0.01f);
  EXPECT_LT(driver.pace, trapezoid.pace);
  // The pair-firing thinker shoots most often, the tricher least but with the fastest bullets.
  EXPECT_GT(thinker.volleys, trapezoid.volleys);
  EXPECT_GT(trapezoid.volleys, tricher.volleys);
  // Four volleys in four seconds is one per second for the slowest shooter. With the strict
  // comparisons above, the trapezoid needs at least 5 and the thinker at least 6.
  EXPECT_GE(tricher.volleys, 4);
  EXPECT_GT(tricher.bulletSpeed, thinker.bulletSpeed);
  EXPECT_GT(thinker.bulletSpeed, trapezoid.bulletSpeed);
  // The slowest of the three speeds is checked against a fixed value, which also shows that a
  // bullet was really timed, since the field starts at 0.
  EXPECT_GT(trapezoid.bulletSpeed, 1.0f);
}

// The share is cut to a whole number before the jitter of -3 to +4 is added: 1768 / 114 is 15.5,
// becomes 15 and gives 12 to 19. The 400 draws must show both ends of that range of eight values.
TEST_F(EnemyTest, RewardIsAnEvenShareOfTheLevelTotalWithJitter) {
  struct Row {
    int32_t level, count;
    int64_t low, high;
  };
  // Level 1: total 250, 250 / 15 = 16. Level 100: total 1768, 1768 / 114 = 15.
  for (const Row& r : {Row{1, 15, 13, 20}, Row{100, 114, 12, 19}}) {
    Data::gameLevel = r.level;
    Spawner::enemyCount = r.count;
    ProbeEnemy* e = probe();
    // Both start far outside the possible rewards, so the first draw replaces them.
    int64_t lo = 1 << 30, hi = -(1 << 30);
    for (int i = 0; i < 400; ++i) {
      const int64_t v = e->generateReward();
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
    EXPECT_EQ(lo, r.low) << "level " << r.level;
    EXPECT_EQ(hi, r.high) << "level " << r.level;
  }
}

// Hit points are (coefficient ^ ((level + 79) * 0.3) + addend) * factor, rounded. The exponent is
// 24 at level 1 and 53.7 at level 100.
TEST_F(EnemyTest, HitPointsGrowWithTheKindsCoefficientPlusAddendTimesFactor) {
  struct Row {
    size_t kind;  // index of the template
    int32_t level;
    double base;  // growth term before addend and factor
  };
  const std::vector<Row> rows{{0, 1, 12.9},  {1, 1, 12.7},  {2, 1, 9.85},  {3, 1, 12.9},
                              {4, 1, 12.9},  {0, 100, 305}, {1, 100, 297}, {2, 100, 167},
                              {3, 100, 305}, {4, 100, 304}};
  for (const auto& r : rows) {
    Data::gameLevel = r.level;
    auto* e =
        world.scene.instantiate(*world.spawner->enemyTypes[r.kind].obj)->getComponent<Enemy>();
    const double exact = std::pow(e->getHPCoeff(), (r.level + 79) * 0.3);
    // The growth term is computed here from the enemy's own coefficient, so the table is what pins
    // that coefficient down. Half a percent of tolerance covers the rounding of the table's
    // figures.
    EXPECT_NEAR(exact, r.base, r.base * 0.005) << "kind " << r.kind << " level " << r.level;
    // The addend 8..12 and the factor [1, 1.05) bound every roll.
    const double lowest = std::nearbyint(exact + 8.0);
    // For kind 0 at level 1 the growth term is 12.9, so the lowest roll is 20.9, rounded to 21,
    // and the highest is 24.9 * 1.05 = 26.1, rounded to 26.
    const double highest = std::nearbyint((exact + 12.0) * 1.05);
    int64_t lo = 1 << 30, hi = 0;
    for (int i = 0; i < 300; ++i) {
      const int64_t hp = e->generateHP();
      lo = std::min(lo, hp);
      hi = std::max(hi, hp);
    }
    EXPECT_GE(double(lo), lowest) << "kind " << r.kind << " level " << r.level;
    EXPECT_LE(double(hi), highest) << "kind " << r.kind << " level " << r.level;
    // The slack of 1 here and 2 below is there because 300 rolls need not hit the extreme addend
    // and the extreme factor together.
    EXPECT_LE(double(lo), lowest + 1.0) << "the smallest addend and factor show up";
    EXPECT_GE(double(hi), highest - 2.0) << "the largest addend and factor show up";
  }
}

// Each call builds its own scene, so both runs with seed 7 make the same draws during setup before
// the 40 rolls begin. A draw taken from another source would break the match.
TEST(EnemyRollsTest, HitPointRollsRepeatWithTheSeedOfTheEngineSource) {
  auto rolls = [](uint64_t seed) {
    testing::CombatScene w(seed);
    Data::gameLevel = 50;
    auto* e = w.scene.instantiate(*w.spawner->enemyTypes[0].obj)->getComponent<Enemy>();
    std::vector<int64_t> out;
    for (int i = 0; i < 40; ++i) out.push_back(e->generateHP());
    return out;
  };
  EXPECT_EQ(rolls(7), rolls(7));
  EXPECT_NE(rolls(7), rolls(8));
}

TEST_F(EnemyTest, AboutOneInTwentyTwoLivesCarriesTheBoostBonusWithItsLookAndMarker) {
  GameObject* o = world.spawn(EnemyType::Thinker);
  world.frames(1);
  const int lives = 6000;
  int bonus = 0;
  bool sawMarkerDropped = false;
  bool sawSecondMarkerDropped = false;
  bool previousHadBonus = false;
  for (int i = 0; i < lives; ++i) {
    o->setActive(false);
    o->setActive(true);
    const bool hasBonus = world.sheetSprite(EnemyType::Thinker, 4) ==
                          o->getComponent<platform::SpriteRenderer>()->sprite;
    if (hasBonus) {
      ++bonus;
      // Only the last child is checked at this point, because the marker of the previous life may
      // still be attached until the next frame.
      ASSERT_EQ(o->child(o->childCount() - 1)->name(), "BonusMarker") << "the marker rides along";
    } else {
      EXPECT_EQ(o->getComponent<platform::SpriteRenderer>()->sprite,
                world.sheetSprite(EnemyType::Thinker, 3));
    }
    // A frame of zero length lets pending removals finish without moving game time on. Afterwards
    // the enemy has its one ordinary child, plus the marker if this life has the bonus.
    world.frames(1, 0.0f);
    // A life without the boost also carries one IBonusable, so the count is 1 in both cases.
    EXPECT_EQ(o->getComponents<IBonusable>().size(), 1u) << "the replaced bonus is gone";
    ASSERT_EQ(o->childCount(), hasBonus ? 2u : 1u) << "life " << i;
    if (hasBonus) {
      EXPECT_EQ(o->child(1)->name(), "BonusMarker");
    }
    if (previousHadBonus && !hasBonus) sawMarkerDropped = true;
    if (previousHadBonus && hasBonus) sawSecondMarkerDropped = true;
    previousHadBonus = hasBonus;
  }
  EXPECT_NEAR(double(bonus) / lives, 0.045, 0.008);
  EXPECT_TRUE(sawMarkerDropped);
  EXPECT_TRUE(sawSecondMarkerDropped) << "two bonus lives in a row end with one marker";
}

TEST_F(EnemyTest, BonusEnemyKeepsItsLookWhenHurtAndStillFlashes) {
  GameObject* o = world.spawn(EnemyType::Kite);
  // New lives are rolled until one has the boost. The limit keeps a broken roll from looping
  // forever, and the assertion after the loop reports it.
  for (int i = 0; i < 2000 && !o->getComponent<AbilityBoostBonus>(); ++i) {
    o->setActive(false);
    o->setActive(true);
    world.frames(1, 0.0f);
  }
  auto* e = o->getComponent<Kite>();
  ASSERT_NE(o->getComponent<AbilityBoostBonus>(), nullptr);
  const int64_t hp = e->getHP();
  // Leaves exactly an eighth, cut to a whole number: of 20 points, 18 are taken and 2 remain. An
  // ordinary enemy would show stage 0 by then, so sprite 4 proves that the bonus look holds.
  e->onTriggerEnter(*heroBullet(hp - hp / 8));
  EXPECT_EQ(e->getHP(), hp / 8);
  EXPECT_EQ(spriteOf(*e), world.sheetSprite(EnemyType::Kite, 4));
  EXPECT_EQ(materialOf(*e), world.flash);
  // Six frames make 0.12 s, just past the end of the flash.
  world.frames(6, 0.02f);
  EXPECT_EQ(materialOf(*e), world.normal) << "the flash lasts 0.1 s";
}

// The hero has to exist before the kill. Checking boostCo first shows that the boost comes from
// the enemy's death and not from adding the hero.
TEST_F(EnemyTest, KillingABonusEnemyStartsTheHerosBoost) {
  Vantor* hero = world.addHero();
  GameObject* o = world.spawn(EnemyType::Trapezoid);
  while (!o->getComponent<AbilityBoostBonus>()) {
    o->setActive(false);
    o->setActive(true);
    world.frames(1, 0.0f);
  }
  EXPECT_FALSE(hero->boostCo);
  o->getComponent<Enemy>()->destroy();
  EXPECT_TRUE(hero->boostCo);
}

// First touch deals the full orb damage and only while the orb follows; lasting contact deals a
// twentieth in either state. The hit points run 1000, 995, 895, 890 and then stay there. Flash and
// sound come with the touch even when it deals nothing.
TEST_F(EnemyTest, OrbHurtsOnFirstTouchOnlyWhileFollowingAndAFifthOfATenthWhileItStays) {
  GameObject* orb = world.scene.createObject("Orb");
  orb->setTag("orb");
  orb->setPosition({0.3f, 2.0f, -0.5f});
  ProbeEnemy* e = probe();
  e->startLife(1000);
  Data::orbDamage = 100;

  Orb::isFollowing = false;
  e->onTriggerEnter(*orb);
  EXPECT_EQ(e->getHP(), 1000) << "no first-touch damage while circling";
  EXPECT_EQ(materialOf(*e), world.flash);
  EXPECT_EQ(world.soundsOf(SoundType::OrbHit), 1);
  e->onTriggerStay(*orb);
  EXPECT_EQ(e->getHP(), 995) << "5 % in every physics step, following or not";

  Orb::isFollowing = true;
  e->onTriggerEnter(*orb);
  EXPECT_EQ(e->getHP(), 895);
  e->onTriggerStay(*orb);
  EXPECT_EQ(e->getHP(), 890);

  // A twentieth of 19 is 0.95, which is cut to 0 and not rounded up to 1.
  Data::orbDamage = 19;
  e->onTriggerStay(*orb);
  EXPECT_EQ(e->getHP(), 890) << "below 20 the lasting contact deals nothing";

  // Contact with an object whose tag is neither the orb's nor the hero bullet's must change
  // nothing, on the enemy or on the object.
  GameObject* stranger = world.scene.createObject("Stranger");
  stranger->setTag("e-bullet");
  e->onTriggerEnter(*stranger);
  e->onTriggerStay(*stranger);
  EXPECT_EQ(e->getHP(), 890);
  EXPECT_TRUE(stranger->activeSelf());
}

// The steps build on one another, and each row holds the running totals. Before the last bullet,
// 1000 - 100 - 5 - 4 - 300 = 591 points are left, so the ship's total ends at 891 and not above a
// million. All four totals then add up to the 1000 the enemy started with.
TEST_F(EnemyTest, HitPointsTakenAreTalliedByWhatTookThemAndAKillCountsOnlyWhatWasLeft) {
  GameObject* orb = world.scene.createObject("Orb");
  orb->setTag("orb");
  auto* particles = world.scene.createObject("OrbParticles")->addComponent<OrbAddon>();
  ProbeEnemy* e = probe();
  e->startLife(1000);
  Data::orbDamage = 100;
  // The totals are static, so they are cleared before the first step.
  DamageTally::resetStatics();
  struct Step {
    const char* hit;
    DamageTally::Totals after;  // touch, contact, particles, ship
  };
  const Step steps[] = {
      {"touch", {100, 0, 0, 0}},         {"contact", {100, 5, 0, 0}},
      {"particles", {100, 5, 4, 0}},     {"bullet 300", {100, 5, 4, 300}},
      {"bullet 10^6", {100, 5, 4, 891}},  // 591 were left
      {"contact", {100, 5, 4, 891}},      // dead: nothing more to take
  };
  for (const Step& step : steps) {
    const std::string hit = step.hit;
    // A touch only hurts while the orb follows, so the flag is on for every step except the
    // particles.
    Orb::isFollowing = hit != "particles";
    if (hit == "touch") e->onTriggerEnter(*orb);
    if (hit == "contact") e->onTriggerStay(*orb);
    if (hit == "particles") particles->onParticleCollision(e->gameObject());
    if (hit == "bullet 300") e->onTriggerEnter(*heroBullet(300));
    if (hit == "bullet 10^6") e->onTriggerEnter(*heroBullet(1'000'000));
    EXPECT_EQ(DamageTally::totals(), step.after) << hit;
  }
  EXPECT_FALSE(e->gameObject().activeSelf());
}

// No frame runs between the touches, so the sparks are still in the scene when they are counted.
// About 100 of 500 touches are expected, and the bounds of 50 and 150 leave room for chance.
TEST_F(EnemyTest, OrbTouchesThrowSparksAtTheOrbAboutOneTimeInFive) {
  GameObject* orb = world.scene.createObject("Orb");
  orb->setTag("orb");
  orb->setPosition({0.3f, 2.0f, -0.5f});
  ProbeEnemy* e = probe();
  e->startLife(1000);
  const int touches = 500;
  for (int i = 0; i < touches; ++i) e->onTriggerEnter(*orb);
  int sparks = 0;
  for (auto* root : world.scene.roots())
    if (root->name() == "Sparks") {
      ++sparks;
      EXPECT_EQ(root->position(), orb->position());
    }
  EXPECT_GT(sparks, touches / 10);
  EXPECT_LT(sparks, touches * 3 / 10);
}

// The frame counts bracket the 1.5 s: 70 frames are 1.4 s, and ten more make 1.6 s.
TEST_F(EnemyTest, NewLifeCannotShootForOneAndAHalfSecondsOfGameTime) {
  GameObject* o = world.spawn(EnemyType::Trapezoid);
  auto* e = o->getComponent<Trapezoid>();
  EXPECT_FALSE(e->canShoot);
  world.frames(70, 0.02f);
  EXPECT_FALSE(e->canShoot);
  world.frames(10, 0.02f);
  EXPECT_TRUE(e->canShoot);

  o->setActive(false);
  o->setActive(true);
  EXPECT_FALSE(e->canShoot) << "every life starts disarmed";
  // At scale 0 the 200 frames add no game time, so after the scale returns to 1 the full wait
  // still has to pass.
  platform::Time::setTimeScale(0.0f);
  world.frames(200, 0.02f);
  EXPECT_FALSE(e->canShoot) << "the wait stands still while game time does";
  platform::Time::setTimeScale(1.0f);
  world.frames(80, 0.02f);
  EXPECT_TRUE(e->canShoot);
}

// The hero's own trigger handles the ram, yet the kite must go through the same death as a shot
// enemy, with its kill count and reward. The loss of 4 is the kite's damage at level 1.
TEST_F(EnemyTest, KiteRammingTheHeroDealsItsDamageAndPaysLikeAKill) {
  Vantor* hero = world.addHero();
  GameObject* kite = world.spawn(EnemyType::Kite, hero->position());
  hero->onTriggerEnter(*kite);
  EXPECT_EQ(hero->getHp(), 1000 - 4);
  EXPECT_FALSE(kite->activeSelf());
  EXPECT_EQ(Enemy::kills, 1);
  EXPECT_GE(ProgressBar::levelMoney, 13);
}

}  // namespace
}  // namespace nimbrel
