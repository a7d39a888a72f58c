/*
 * Checks the orb in its two modes, circling on an orbit and following a held finger, and the way
 * back between them, along with its level-dependent colours and speed and the damage of its
 * particles. A press needs both ClickableArea::isClicked and a held pointer: the flag frees the
 * orb in one frame, later frames move it to the finger, and a release puts it back on the orbit.
 * freeAt() skips the press and detaches the orb directly. Much of the state is static and outlives
 * a test, so the fixture resets Orb and ClickableArea and sets Data::isGame before it builds
 * anything.
 */
#include "hero/orb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "audio/audio_controller.h"
#include "battle/clickable_area.h"
#include "combat/combat_scene.h"
#include "combat/enemy.h"
#include "economy/data.h"
#include "flow/game_controller.h"
#include "hero/orb_addon.h"
#include "hero/rotator.h"
#include "hero/vantor.h"
#include "platform/audio/audio_source.h"
#include "platform/render/particle_system.h"
#include "platform/scene/camera.h"
#include "platform/scene/scene.h"
#include "platform/store/memory_settings_store.h"

namespace nimbrel {
namespace {

using platform::GameObject;
using platform::ParticleSystem;
using platform::Vec2;
using platform::Vec3;

// An enemy with fixed hit points and no strategies, to take the orb's hits.
class Target : public Enemy {
 public:
  EnemyType getType() const override { return EnemyType::Trapezoid; }
  double getHPCoeff() const override { return 1.0; }
  double getDamageCoeff() const override { return 0.0; }

 protected:
  void onCreated() override {}
  void onActivated() override {
    // A fixed value lets the damage tests expect exact remainders, such as 1000 - 5 = 995.
    hp = 1000;
    hpSkinBorder = 250.0f;
    skinID = 3;
  }
};

class OrbTest : public ::testing::Test {
 protected:
  static constexpr Vec3 kCentre{1.0f, -2.0f, -0.5f};

  OrbTest() : store(world.store), scene(world.scene), clips(world.clips) {
    ClickableArea::resetStatics();
    Orb::resetStatics();
    // Saved before an orb exists, because the orb passes this speed to its Rotator when it starts.
    store.setInt("OrbSpeed", -500);
    store.setInt("OrbLevel", 1);
    store.save();
    Data::isGame = true;
    // Eleven gradients, index 0 to 10, that differ in their first colour component (0.0, 0.1, up
    // to 1.0), so comparing two of them tells which index is shown.
    for (int i = 0; i < 11; ++i)
      gradients.emplace_back(
          std::vector<platform::GradientColorKey>{{{float(i) / 10.0f, 0.0f, 1.0f, 1.0f}, 0.0f}},
          std::vector<platform::GradientAlphaKey>{});
  }

  // The orbit with its Rotator, and the orb with six particle effects under child 0.
  Orb* makeOrb() {
    GameObject* centre = scene.createObject("Orbit");
    centre->setPosition(kCentre);
    rotator = centre->addComponent<Rotator>();
    GameObject* o = scene.createObject("Orb", centre);
    o->setTag("orb");
    GameObject* effects = scene.createObject("Effects", o);
    effects->addComponent<ParticleSystem>();
    for (int i = 0; i < 6; ++i)
      scene.createObject("Effect" + std::to_string(i), effects)->addComponent<ParticleSystem>();
    auto* orb = o->addComponent<Orb>();
    // Must be filled in before the next frame: the orb's start-up step places it on the orbit and
    // picks a gradient.
    orb->orbit = centre;
    orb->gradients = gradients;
    return orb;
  }

  // Numbers the seven effects: 0 is the "Effects" object itself, and 1 to 6 are its children 0 to
  // 5.
  ParticleSystem& effect(Orb* orb, size_t i) {
    GameObject* effects = orb->gameObject().child(0);
    return *(i == 0 ? effects : effects->child(i - 1))->getComponent<ParticleSystem>();
  }
  // Looks at the last of the six child effects, which the tests take as the one that shows the
  // level's colour.
  const platform::Gradient& shownGradient(Orb* orb) {
    return orb->gameObject().child(0)->child(5)->getComponent<ParticleSystem>()->colorOverLifetime;
  }

  // Frees the orb at a world position, as a press on the play area does.
  void freeAt(Orb* orb, Vec3 at) {
    // Without a parent the orb counts as free, and the next frame decides whether it follows a
    // finger or returns.
    orb->gameObject().setParent(nullptr, true);
    orb->gameObject().setPosition(at);
  }

  // Has to stay the first member: the three references below are bound to parts of it while the
  // fixture is constructed.
  testing::CombatScene world{11};
  platform::MemorySettingsStore& store;
  platform::Scene& scene;
  const std::vector<platform::AudioClipPtr>& clips;
  std::vector<platform::Gradient> gradients;
  platform::Ref<Rotator> rotator;
};

// Angle in whole degrees of a point on the orbit, in [0, 360].
double degreesOf(const Vec3& local, double near) {
  double d = std::atan2(double(local.y), double(local.x)) * 180.0 / 3.14159265358979;
  // atan2 gives -180 to 180, so negative angles move up by 360. The point (1, 0) is both 0 and 360
  // degrees; for the quarter that starts at 270 it has to count as 360, or the lowest angle found
  // would be 0.
  if (d < 0.0 || (near >= 270.0 && d < 1e-3)) d += 360.0;
  return d;
}

TEST_F(OrbTest, TheOrbReturnsIntoTheQuarterWhereItWas) {
  struct Case {
    Vec2 offset;
    int lower;
  };
  // A zero offset counts as negative on either axis: (3, 0) belongs to the quarter from 270, (0,
  // 3) to the one from 90 and (0, 0) to the one from 180.
  const std::vector<Case> cases = {
      {{3.0f, 3.0f}, 0},   {{3.0f, 0.0f}, 270},  {{3.0f, -2.0f}, 270},
      {{0.0f, 3.0f}, 90},  {{-2.0f, 3.0f}, 90},  {{-2.0f, -2.0f}, 180},
      {{0.0f, 0.0f}, 180}, {{0.0f, -1.0f}, 180}, {{-1.0f, 0.0f}, 180},
  };
  Orb* orb = makeOrb();
  for (const Case& c : cases) {
    freeAt(orb, {kCentre.x + c.offset.x, kCentre.y + c.offset.y, kCentre.z});
    double lo = 1000.0, hi = -1000.0;
    // A quarter has 91 whole degrees, ends included. If they are equally likely, 2000 draws miss a
    // given end with a chance of about 2.5e-10.
    for (int i = 0; i < 2000; ++i) {
      // The result is relative to the orbit's centre, so its length is measured from (0, 0)
      // although the orbit stands at kCentre.
      const Vec3 p = orb->getRandomPositionOnCircleEdge(true);
      ASSERT_EQ(p.z, 0.0f);
      ASSERT_NEAR(std::hypot(p.x, p.y), 1.0, 1e-6);
      const double d = degreesOf(p, c.lower);
      ASSERT_NEAR(d, std::round(d), 1e-3) << "whole degrees";
      lo = std::min(lo, std::round(d));
      hi = std::max(hi, std::round(d));
    }
    EXPECT_EQ(lo, c.lower) << "offset " << c.offset.x << "," << c.offset.y;
    EXPECT_EQ(hi, c.lower + 90) << "both ends are drawn";
  }
}

TEST_F(OrbTest, TheRadiusIsTheDistanceLimitedToOneToFour) {
  struct Case {
    Vec3 offset;
    bool isMinRadius;
    float radius;
  };
  // (3, 3) is 4.24 away and is cut to 4, and (0.3, 0.4) is 0.5 away and is raised to 1. The depth
  // of 5 in the third case does not count, so that distance stays 2. With isMinRadius set, the
  // radius is 1 whatever the distance.
  const std::vector<Case> cases = {{{3.0f, 3.0f, 0.0f}, false, 4.0f},
                                   {{0.3f, 0.4f, 0.0f}, false, 1.0f},
                                   {{2.0f, 0.0f, 5.0f}, false, 2.0f},
                                   {{-1.2f, -1.6f, 0.0f}, false, 2.0f},
                                   {{3.0f, 3.0f, 0.0f}, true, 1.0f}};
  Orb* orb = makeOrb();
  for (const Case& c : cases) {
    freeAt(orb, kCentre + c.offset);
    const Vec3 p = orb->getRandomPositionOnCircleEdge(c.isMinRadius);
    EXPECT_NEAR(std::hypot(p.x, p.y), c.radius, 1e-5)
        << c.offset.x << "," << c.offset.y << "," << c.offset.z;
  }
}

TEST_F(OrbTest, BackToOrbitResetsTheOrbitAndTheOrbsTransform) {
  Orb* orb = makeOrb();
  // The orbit, and further down the orb's scale and rotation, start from values that differ from
  // the expected ones, so a reset that is left out shows.
  orb->orbit->setLocalRotation(30.0f);
  freeAt(orb, kCentre + Vec3{3.0f, 3.0f, 0.0f});
  orb->gameObject().setLocalScale({2.0f, 2.0f, 2.0f});
  orb->gameObject().setLocalRotation(45.0f);
  orb->backToOrbit(false);
  EXPECT_EQ(orb->orbit->rotation(), 0.0f);
  EXPECT_EQ(orb->gameObject().parent(), orb->orbit.get());
  const Vec3 local = orb->gameObject().localPosition();
  EXPECT_NEAR(std::hypot(local.x, local.y), 4.0f, 1e-5);
  // An offset of (3, 3) leads to the quarter from 0 to 90 degrees. At its two ends one coordinate
  // is zero up to rounding, hence the small tolerance.
  EXPECT_GT(local.x, -1e-5f);
  EXPECT_GT(local.y, -1e-5f);
  EXPECT_EQ(orb->gameObject().localRotation(), 0.0f);
  EXPECT_EQ(orb->gameObject().localScale(), (Vec3{1.0f, 1.0f, 1.0f}));
}

TEST_F(OrbTest, StartPutsTheOrbOnItsOrbitWithItsColoursAndSpeed) {
  store.setInt("OrbLevel", 37);
  Orb* orb = makeOrb();
  orb->gameObject().setLocalPosition({0.0f, 3.0f, 0.0f});
  // The first frame runs the orb's start-up. Its length of zero keeps the Rotator from turning the
  // orbit.
  scene.frame(0.0f);
  const Vec3 local = orb->gameObject().localPosition();
  EXPECT_NEAR(std::hypot(local.x, local.y), 1.0f, 1e-5);
  // Level 37 gives index 37 / 10 = 3 in whole numbers.
  EXPECT_EQ(shownGradient(orb), gradients[3]);
  EXPECT_EQ(rotator->rotationSpeed, -500.0f);
}

TEST_F(OrbTest, TheGradientChangesEveryTenLevelsUpTo100) {
  // The index is the level divided by ten, rounded down and limited to 10: 99 gives 9, and 900
  // still gives 10.
  const std::vector<std::pair<int32_t, size_t>> cases = {{0, 0},  {9, 0},    {10, 1},   {55, 5},
                                                         {99, 9}, {100, 10}, {101, 10}, {900, 10}};
  Orb* orb = makeOrb();
  for (auto [level, index] : cases) {
    orb->loadGragient(level);
    EXPECT_EQ(shownGradient(orb), gradients[index]) << "level " << level;
  }
}

TEST_F(OrbTest, UpgradesSpeedUpTheOrbitUpToLevel250) {
  Orb* orb = makeOrb();
  scene.frame(0.0f);
  // The cases build on each other: the upgrade at level 250 takes the saved speed from -500 to
  // -536, and the one at 251 must leave it there. A negative speed grows faster by falling.
  for (auto [level, speed] : std::vector<std::pair<int32_t, int32_t>>{{250, -536}, {251, -536}}) {
    store.setInt("OrbLevel", level);
    orb->upgrade();
    EXPECT_EQ(store.getInt("OrbSpeed"), speed) << "level " << level;
    // upgrade() has to commit the speed itself, since the test makes no save() call after it.
    EXPECT_TRUE(store.isCommitted("OrbSpeed"));
    EXPECT_EQ(rotator->rotationSpeed, float(speed));
  }
  int effects = 0;
  for (auto* c : orb->orbit->children()) effects += c->name() == "OrbUpgrade";
  EXPECT_EQ(effects, 2) << "every upgrade shows its effect on the orbit";
}

TEST_F(OrbTest, UpgradesShowNewColoursAtMultiplesOfTenUpTo100) {
  using S = SoundType;
  struct Case {
    int32_t level;
    size_t gradient;
    std::vector<SoundType> sounds;
  };
  const std::vector<Case> cases = {{20, 2, {S::CardUpgrade, S::CardUpgradeX5}},
                                   {21, 2, {S::CardUpgrade}},
                                   {100, 10, {S::CardUpgrade, S::CardUpgradeX5}},
                                   {110, 0, {S::CardUpgrade}}};
  for (const Case& c : cases) {
    Orb* orb = makeOrb();
    scene.frame(0.0f);
    // Removes the audio sources that exist so far, so that soundsPlayed() afterwards lists what
    // the upgrade played.
    for (auto* s : scene.findObjectsOfType<platform::AudioSource>(true)) s->gameObject().destroy();
    scene.frame(0.0f);
    // Sets the colour the upgrade starts from. Level 21 starts at gradient 2 and must keep it. The
    // others start at 0, so 20 moves to 2 and 100 to 10, while 110, a multiple of ten past the
    // limit, stays at 0.
    orb->loadGragient(c.level == 21 ? 20 : 0);
    store.setInt("OrbLevel", c.level);
    orb->upgrade();
    EXPECT_EQ(shownGradient(orb), gradients[c.gradient]) << "level " << c.level;
    EXPECT_EQ(world.soundsPlayed(), c.sounds) << "level " << c.level;
    orb->orbit->destroy();
    scene.frame(0.0f);
  }
}

TEST_F(OrbTest, APressOnThePlayAreaFreesTheOrbAndItFollowsTheFinger) {
  Orb* orb = makeOrb();
  scene.frame(0.02f);
  // With the orbit stopped, turning cannot shift the orb in the press frame, where its position is
  // compared exactly.
  rotator->rotationSpeed = 0.0f;
  // Screen (270, 720) of 540 x 960 is world (0, 2.5) at depth -10 + 9.5.
  const Vec3 finger{0.0f, 2.5f, -0.5f};
  // Set by hand in place of the play area's own press handling. The orb uses the flag up in the
  // next frame, which is checked below.
  ClickableArea::isClicked = true;
  scene.input().press({270.0f, 720.0f});
  const Vec3 before = orb->gameObject().position();
  scene.frame(0.02f);
  EXPECT_FALSE(ClickableArea::isClicked);
  EXPECT_EQ(orb->gameObject().parent(), nullptr);
  EXPECT_EQ(orb->gameObject().position(), before) << "freed, not moved, in the press frame";
  const float start = Vec3::distance(before, finger);
  for (int i = 0; i < 4; ++i) scene.frame(0.025f);
  EXPECT_TRUE(Orb::isFollowing);
  // 1 - e^(-50 x 0.1): about 99.3 % of the way after 0.1 s, whatever the frame rate.
  EXPECT_NEAR(Vec3::distance(orb->gameObject().position(), finger) / start, std::exp(-5.0), 1e-4);

  scene.input().release({270.0f, 720.0f});
  scene.frame(0.02f);
  EXPECT_FALSE(Orb::isFollowing);
  EXPECT_EQ(orb->gameObject().parent(), orb->orbit.get());
  const Vec3 local = orb->gameObject().localPosition();
  EXPECT_NEAR(std::hypot(local.x, local.y), 4.0f, 1e-4) << "4.6 units away, limited to 4";
  EXPECT_LT(local.x, 1e-5f) << "finger up and left of the centre: 90 to 180 degrees";
  EXPECT_GT(local.y, -1e-5f);
}

TEST_F(OrbTest, APressThatStartedElsewhereLeavesTheOrbOnItsOrbit) {
  Orb* orb = makeOrb();
  scene.frame(0.02f);
  // isClicked stays false here, so a held pointer alone must not free the orb.
  scene.input().press({270.0f, 720.0f});
  for (int i = 0; i < 3; ++i) scene.frame(0.02f);
  EXPECT_EQ(orb->gameObject().parent(), orb->orbit.get());
  EXPECT_FALSE(Orb::isFollowing);
}

TEST_F(OrbTest, AFreedOrbWithoutAHeldPointerGoesBack) {
  Orb* orb = makeOrb();
  scene.frame(0.02f);
  // The flag without a pointer: the first frame frees the orb, and the second finds nothing to
  // follow and sends it back.
  ClickableArea::isClicked = true;
  scene.frame(0.02f);
  EXPECT_EQ(orb->gameObject().parent(), nullptr);
  orb->gameObject().setPosition(kCentre + Vec3{-2.0f, -2.0f, 0.0f});
  scene.frame(0.02f);
  EXPECT_EQ(orb->gameObject().parent(), orb->orbit.get());
  const Vec3 local = orb->gameObject().localPosition();
  // The offset (-2, -2) is 2.83 away, within the limits 1 and 4, so the distance is kept.
  EXPECT_NEAR(std::hypot(local.x, local.y), std::hypot(2.0f, 2.0f), 1e-4);
}

TEST_F(OrbTest, WhenNotInPlayAFreeOrbReturnsAtRadiusOneAndIgnoresTheFinger) {
  const std::vector<std::string> cases = {"pause", "hero destroyed", "hub"};
  // Each case breaks one of three conditions for play and keeps the other two: the running state,
  // a hero that is not being destroyed, and Data::isGame.
  for (const std::string& c : cases) {
    GameController::state = c == "pause" ? GameState::Pause : GameState::Running;
    Vantor::isDestroying = c == "hero destroyed";
    Data::isGame = c != "hub";
    Orb* orb = makeOrb();
    scene.frame(0.0f);
    freeAt(orb, kCentre + Vec3{3.0f, 0.0f, 0.0f});
    ClickableArea::isClicked = true;
    scene.input().press({270.0f, 720.0f});
    scene.frame(0.02f);
    EXPECT_EQ(orb->gameObject().parent(), orb->orbit.get()) << c;
    const Vec3 local = orb->gameObject().localPosition();
    // The orb was freed 3 units away, so a radius of 1 shows that the distance was not used.
    EXPECT_NEAR(std::hypot(local.x, local.y), 1.0f, 1e-5) << c;
    scene.frame(0.02f);
    EXPECT_EQ(orb->gameObject().parent(), orb->orbit.get()) << c << ": no following";
    EXPECT_FALSE(Orb::isFollowing) << c;
    scene.input().release({270.0f, 720.0f});
    orb->orbit->destroy();
    scene.frame(0.02f);
    // A press left over from this case would otherwise free the orb of the next one.
    ClickableArea::isClicked = false;
  }
}

TEST_F(OrbTest, FixSwitchesTheActiveEffectsTogether) {
  Orb* orb = makeOrb();
  orb->gameObject().child(0)->child(2)->setActive(false);
  orb->fix(true);
  for (size_t i = 0; i < 7; ++i)
    EXPECT_EQ(effect(orb, i).useUnscaledTime, i != 3) << "effect " << i << " (3 is inactive)";
  orb->fix(false);
  for (size_t i = 0; i < 7; ++i) EXPECT_FALSE(effect(orb, i).useUnscaledTime) << "effect " << i;
  // The walk stops at the first effect already set, trusting they share one setting.
  effect(orb, 0).useUnscaledTime = true;
  orb->fix(true);
  EXPECT_FALSE(effect(orb, 1).useUnscaledTime);
}

TEST_F(OrbTest, TheOrbAbsorbsEnemyBullets) {
  Orb* orb = makeOrb();
  GameObject* bullet = scene.createObject("Bullet");
  bullet->setTag("e-bullet");
  GameObject* ours = scene.createObject("Bullet");
  ours->setTag("he-bullet");
  // Called directly, with no colliders involved. The two bullets differ in their tag alone, and an
  // absorbed one is deactivated, not destroyed.
  orb->onTriggerEnter(*bullet);
  orb->onTriggerEnter(*ours);
  EXPECT_FALSE(bullet->activeSelf());
  EXPECT_TRUE(ours->activeSelf());
}

TEST_F(OrbTest, DisablingTheOrbClearsThePress) {
  Orb* orb = makeOrb();
  ClickableArea::isClicked = true;
  // If the flag survived, an old press could free the orb as soon as it is shown again.
  orb->gameObject().setActive(false);
  EXPECT_FALSE(ClickableArea::isClicked);
}

TEST_F(OrbTest, PrepareCopiesTheSavedOrbDamage) {
  Orb* orb = makeOrb();
  // Too large for 32 bits and not exact in single precision, so a narrower type on the way would
  // change it.
  store.setLong("Orb", 123456789012345);
  orb->prepare();
  EXPECT_EQ(Data::orbDamage, 123456789012345);
}

TEST_F(OrbTest, ParticlesDealFourPercentRoundedUp) {
  // 4 % of 26 is 1.04 and becomes 2, while 25 gives exactly 1 and must not be pushed to 2. The
  // last case would be 524289 in exact arithmetic, so 524288 pins the single-precision result.
  const std::vector<std::pair<int64_t, int64_t>> cases = {
      {0, 0},   {5, 1},           {25, 1},           {26, 2}, {100, 4},
      {101, 5}, {1000000, 40000}, {13107201, 524288}};  // in single precision 13107201 is 13107200
  for (auto [orbDamage, hit] : cases)
    EXPECT_EQ(OrbAddon::particleDamage(orbDamage), hit) << "orb damage " << orbDamage;
}

TEST_F(OrbTest, ParticlesHurtEnemiesOnlyWhileTheOrbCircles) {
  GameObject* particles = scene.createObject("Particles");
  auto* addon = particles->addComponent<OrbAddon>();
  GameObject* enemy = scene.createObject("Trapezoid");
  enemy->setTag("enemy");
  auto* target = enemy->addComponent<Target>();
  GameObject* other = scene.createObject("Other");
  // This object carries the same component as the enemy but another tag, so the tag has to decide.
  other->setTag("Untagged");
  other->addComponent<Target>();
  Data::orbDamage = 101;
  addon->onParticleCollision(*enemy);
  // Orb damage 101 gives a hit of 5, the 4.04 rounded up.
  EXPECT_EQ(target->getHP(), 995);
  addon->onParticleCollision(*other);
  EXPECT_EQ(other->getComponent<Target>()->getHP(), 1000) << "only enemies";
  Orb::isFollowing = true;
  addon->onParticleCollision(*enemy);
  EXPECT_EQ(target->getHP(), 995) << "none while following the finger";
}

}  // namespace
}  // namespace nimbrel
