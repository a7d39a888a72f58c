/*
 * Checks the hero from its saved level to its end in battle: stats, skins, damage,
 * invulnerability, boost, upgrades and the quick move. makeHero() saves a level and builds the
 * object tree, and preparedHero() also calls prepare(), which works out the stats and installs the
 * gun. Timed effects run as routines, so tests step the scene with runUntil() and look shortly
 * before and after a change is due. The hero shares static state with GameController and Enemy,
 * and writes its bullet sprite into the spawner's template.
 */
#include "hero/vantor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/audio_controller.h"
#include "audio/audio_manager.h"
#include "combat/combat_scene.h"
#include "combat/enemy.h"
#include "combat/kite.h"
#include "combat/spawner.h"
#include "combat/trapezoid.h"
#include "common/resource_paths.h"
#include "economy/data.h"
#include "flow/game_controller.h"
#include "hero/collection_effect.h"
#include "hero/progress_bar.h"
#include "hero/rotator.h"
#include "platform/audio/audio_source.h"
#include "platform/base/clock.h"
#include "platform/render/sprite_renderer.h"
#include "platform/scene/camera.h"
#include "platform/scene/scene.h"
#include "platform/scene/ui.h"
#include "platform/store/memory_settings_store.h"
#include "weapons/bullet.h"
#include "weapons/orbicular_shoot.h"
#include "weapons/simple_shoot.h"

namespace nimbrel {
namespace {

using platform::GameObject;
using platform::Vec3;

// Starts routines that belong to the caller, as the screen transitions do.
class Caller : public platform::Component {};

class VantorTest : public ::testing::Test {
 protected:
  // Width of the full health bar; hpToBar is this width divided by the starting hit points, 0.3 at
  // level 0.
  static constexpr float kBarWidth = 300.0f;

  VantorTest()
      : store(world.store),
        haptics(world.haptics),
        scene(world.scene),
        clips(world.clips),
        skins(scene.resources().loadAll(resource_paths::HERO_SKINS)),
        bulletSprites(scene.resources().loadAll(resource_paths::HERO_BULLET_SKINS)),
        spawner(world.spawner),
        shake(scene.findObjectsOfType<platform::CameraShake>().front()) {
    makeGameController();
  }

  // The tests read GameController::I, so a controller has to exist. It is disabled before its
  // object is activated, which keeps its frame updates out of the tests.
  void makeGameController() {
    GameObject* o = scene.createObject("Root");
    o->setActive(false);
    o->addComponent<GameController>()->setEnabled(false);
    o->setActive(true);
  }

  // The hero as the layout builds it: child 2 is the ship's sprite with its Rotator.
  Vantor* makeHero(int32_t level) {
    // Saved before the component is added, because adding it already picks the skins for this
    // level.
    store.setInt("VantorLevel", level);
    GameObject* o = scene.createObject("Vantor");
    o->setPosition({0.0f, -2.0f, -0.5f});
    scene.createObject("Collider", o);
    scene.createObject("Trail", o);
    GameObject* ship = scene.createObject("Ship", o);
    ship->addComponent<platform::SpriteRenderer>();
    ship->addComponent<Rotator>();
    auto* hero = o->addComponent<Vantor>();
    auto* bar = scene.createObject("HpBar")->addComponent<platform::RectTransform>();
    bar->sizeDelta = {kBarWidth, 25.0f};
    // Assigned after the component is added, so prepare(), which needs the bar's width for
    // hpToBar, has to come later.
    hero->healthBar = bar;
    return hero;
  }

  Vantor* preparedHero(int32_t level = 0) {
    Vantor* hero = makeHero(level);
    hero->prepare();
    return hero;
  }

  platform::SpriteRenderer& ship(Vantor* hero) {
    return *hero->gameObject().child(2)->getComponent<platform::SpriteRenderer>();
  }

  // Leaves out children marked for destruction, so an effect counts as gone before the frame that
  // removes it. Callers pass 3 to skip the fixed children 0 to 2 and see what the hero has added.
  std::vector<std::string> childNamesFrom(const GameObject& o, size_t first) const {
    std::vector<std::string> out;
    for (size_t i = first; i < o.childCount(); ++i)
      if (!o.child(i)->destroying()) out.push_back(o.child(i)->name());
    return out;
  }

  // The installed gun: the one SimpleShoot-derived component on the hero.
  SimpleShoot* gun(Vantor* hero) {
    auto guns = hero->gameObject().getComponents<SimpleShoot>();
    // A change of gun is complete after a frame, so tests that swap guns step the scene before
    // they ask.
    EXPECT_EQ(guns.size(), 1u) << "exactly one gun after the frame";
    return guns.empty() ? nullptr : guns[0];
  }

  // Steps whole frames until game time reaches gameTime, so it may end up to one frame late. The
  // 1e-6 keeps a small rounding error from adding a frame. Game time has to be running: at time
  // scale 0 the loop would not end.
  void runUntil(double gameTime, float dt = 0.025f) {
    while (scene.time().time + 1e-6 < gameTime) scene.frame(dt);
  }

  // Declared first because the references below point into it and the members after it are set up
  // from it.
  testing::CombatScene world{3};
  platform::MemorySettingsStore& store;
  testing::RecordingHaptics& haptics;
  platform::Scene& scene;
  const std::vector<platform::AudioClipPtr>& clips;
  const std::vector<platform::SpritePtr>& skins;
  const std::vector<platform::SpritePtr>& bulletSprites;
  platform::Ref<Spawner> spawner;
  platform::Ref<platform::CameraShake> shake;
};

TEST_F(VantorTest, BattleStatsFollowTheSavedLevel) {
  struct Case {
    int32_t level;
    int64_t startHp;
    int64_t damage;
    float shootDelay;  // exact bits of the single-precision line
  };
  // Hit points start at 1000 and grow by 100 a level, so level 195 has 20500. The shoot delay
  // starts at 0.4 s and falls by 0.0004 s a level: 0.38 s at level 50, 0.2 s at 500 and 0.1 s at
  // 750, where it stays.
  const std::vector<Case> cases = {
      {0, 1000, 4, 0x1.99999ap-2f},           {1, 1100, 4, 0x1.9930bep-2f},
      {10, 2000, 5, 0x1.958106p-2f},          {50, 6000, 11, 0x1.851eb8p-2f},
      {100, 11000, 45, 0x1.70a3d8p-2f},       {195, 20500, 809, 0x1.49ba5ep-2f},
      {500, 51000, 11114769, 0x1.99999cp-3f}, {750, 76000, 29680494023, 0x1.9999ap-4f},
      {751, 76100, 30635086408, 0.1f},        {1000, 101000, 82667329560073, 0.1f},
  };
  Vantor* hero = makeHero(0);
  for (const Case& c : cases) {
    store.setInt("VantorLevel", c.level);
    // The same hero is prepared again for each level, so prepare() must replace the old stats and
    // still leave a single gun.
    hero->prepare();
    EXPECT_EQ(hero->startHp, c.startHp) << "level " << c.level;
    EXPECT_EQ(hero->getHp(), c.startHp);
    EXPECT_EQ(hero->damage, c.damage) << "level " << c.level;
    EXPECT_EQ(hero->shootDelay, c.shootDelay) << "level " << c.level;
    EXPECT_EQ(hero->bulletSpeed, 5.0f);
    EXPECT_EQ(hero->hpToBar, kBarWidth / float(c.startHp));
    SimpleShoot* g = gun(hero);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->bulletType, BulletType::Hero);
    EXPECT_EQ(g->soundType, SoundType::VantorShoot);
    EXPECT_EQ(g->bulletDamage, c.damage);
    EXPECT_EQ(g->bulletSpeed, 5.0f);
    EXPECT_EQ(g->shootDelay, c.shootDelay);
  }
}

TEST_F(VantorTest, AnAbsentLevelIsLevelZero) {
  Vantor* hero = makeHero(7);
  store.dropPending();
  // makeHero() has just written level 7. Assigning an empty store in place removes the key, while
  // references to the store stay valid.
  store = platform::MemorySettingsStore();
  hero->prepare();
  EXPECT_EQ(hero->startHp, 1000);
  EXPECT_EQ(hero->damage, 4);
  EXPECT_EQ(hero->shootDelay, 0.4f);
}

TEST_F(VantorTest, SkinsChangeEveryFiveLevelsUpTo195) {
  struct Case {
    int32_t level;
    size_t hero;
    size_t bullet;
  };
  // The hero skin is the level, limited to 195, divided by five; the bullet skin is that index
  // modulo five. Level 24 gives 4 and 4, level 25 gives 5 and 0, and level 194 gives 38 and 3.
  const std::vector<Case> cases = {{1, 0, 0},    {4, 0, 0},    {5, 1, 1},
                                   {24, 4, 4},   {25, 5, 0},   {194, 38, 3},
                                   {195, 39, 4}, {196, 39, 4}, {1000, 39, 4}};
  for (const Case& c : cases) {
    Vantor* hero = makeHero(c.level);
    EXPECT_EQ(ship(hero).sprite, skins[c.hero]) << "level " << c.level;
    // bulletTypes[0] holds the template from which hero bullets are copied, so changing its sprite
    // affects later copies.
    EXPECT_EQ(spawner->bulletTypes[0].obj->sprite, bulletSprites[c.bullet]) << "level " << c.level;
  }
  GameObject* bullet = spawner->getEntity(BulletType::Hero);
  EXPECT_EQ(bullet->getComponent<platform::SpriteRenderer>()->sprite, bulletSprites[4])
      << "later copies of the hero bullet show the new sprite";
}

TEST_F(VantorTest, TheShipSpinsAtTheSavedSpeed) {
  store.setInt("VantorSpeed", 14);
  Vantor* hero = makeHero(0);
  // The saved speed reaches the Rotator when the hero starts, in its first frame.
  scene.frame(0.02f);
  EXPECT_EQ(hero->gameObject().child(2)->getComponent<Rotator>()->rotationSpeed, 14.0f);
}

TEST_F(VantorTest, AHitOfTheRemainingHitPointsDestroysTheHero) {
  struct Case {
    int64_t hit;
    bool destroyed;
    int64_t hpAfter;
  };
  // A hit of 1000 equals the hit points and already destroys the hero. A fatal hit is not
  // subtracted, so the value stays at 1000, while 999 leaves 1.
  for (const Case& c : {Case{1000, true, 1000}, Case{999, false, 1}, Case{5000, true, 1000}}) {
    // Both flags are static and still set after a fatal case; with isDestroying left over, the
    // next hero would begin as one already being destroyed.
    Vantor::resetStatics();
    GameController::isGameStopped = false;
    Vantor* hero = preparedHero(0);
    hero->takeDamage(c.hit);
    EXPECT_EQ(hero->getHp(), c.hpAfter) << "hit " << c.hit;
    EXPECT_EQ(Vantor::isDestroying, c.destroyed) << "hit " << c.hit;
    EXPECT_EQ(hero->gameObject().activeSelf(), !c.destroyed);
    // One remaining hit point is worth 300 / 1000 = 0.3 units of the bar.
    const float expectedBar = c.destroyed ? kBarWidth : hero->hpToBar * 1.0f;
    EXPECT_EQ(hero->healthBar->size().x, expectedBar) << "a fatal hit leaves the bar alone";
    hero->gameObject().destroy();
    scene.frame(0.02f);
  }
}

TEST_F(VantorTest, DestructionHidesTheHeroAndEndsTheBattleOnce) {
  Vantor* hero = preparedHero(0);
  hero->takeDamage(2000);
  EXPECT_TRUE(Vantor::isDestroying);
  EXPECT_FALSE(hero->gameObject().activeSelf());
  ASSERT_EQ(scene.findObjectsOfType<GameController>(true).size(), 1u);
  EXPECT_TRUE(GameController::isGameStopped);
  EXPECT_FALSE(GameController::I->isWin);
  EXPECT_EQ(GameController::state, GameState::Off);
  EXPECT_FLOAT_EQ(shake->currentAmplitude(), 1.0f);
  EXPECT_EQ(haptics.played,
            std::vector<platform::HapticPattern>{platform::HapticPattern::HeavyImpact});
  EXPECT_EQ(world.soundsPlayed(), std::vector<SoundType>{SoundType::VantorDestroy});
  // Searched among the root objects, because a child of the hero would be hidden together with it.
  GameObject* effect = nullptr;
  for (auto* r : scene.roots())
    if (r->name() == "HeroDestroyEffect") effect = r;
  ASSERT_NE(effect, nullptr) << "created at the hero, not as its child";
  EXPECT_EQ(effect->position(), (Vec3{0.0f, -2.0f, -0.5f}));

  // isDestroying is still true from the fatal hit, and this second call must have no effect.
  hero->destroy();
  int effects = 0;
  for (auto* r : scene.roots()) effects += r->name() == "HeroDestroyEffect";
  EXPECT_EQ(effects, 1) << "a second destroy before the revive does nothing";
  EXPECT_EQ(haptics.played.size(), 1u);

  // Undoes the destruction in one call: it clears the flag, shows the hero again and refills hit
  // points and bar.
  hero->revive();
  EXPECT_FALSE(Vantor::isDestroying);
  EXPECT_TRUE(hero->gameObject().activeSelf());
  EXPECT_EQ(hero->getHp(), 1000);
  EXPECT_EQ(hero->healthBar->size().x, kBarWidth);
}

TEST_F(VantorTest, OnlyKitesBulletsOfEnemiesHurt) {
  Vantor* hero = preparedHero(0);
  GameObject* kite = spawner->getEntity(EnemyType::Kite);
  kite->setActive(true);
  // Read before the ram, while the kite is still alive and active.
  const int64_t ram = kite->getComponent<Enemy>()->getDamage();
  ASSERT_GT(ram, 0);
  GameObject* trapezoid = spawner->getEntity(EnemyType::Trapezoid);
  trapezoid->setActive(true);
  GameObject* bullet = spawner->getEntity(BulletType::Trapezoid);
  bullet->setActive(true);
  // Away from the hero's own position, so the check below can tell that the hit effect appears at
  // the bullet.
  bullet->setPosition({0.5f, -1.5f, 0.0f});
  bullet->getComponent<Bullet>()->setProps({0.0f, -1.0f, 0.0f}, 4.0f, 7);
  GameObject* ours = spawner->getEntity(BulletType::Hero);
  ours->setActive(true);

  // The trigger handler is called directly, so no colliders need to overlap.
  hero->onTriggerEnter(*trapezoid);
  hero->onTriggerEnter(*ours);
  EXPECT_EQ(hero->getHp(), 1000) << "other enemies and hero bullets do nothing";
  EXPECT_TRUE(trapezoid->activeSelf());
  EXPECT_TRUE(ours->activeSelf());

  hero->onTriggerEnter(*kite);
  EXPECT_EQ(hero->getHp(), 1000 - ram);
  EXPECT_EQ(Enemy::kills, 1) << "the kite dies on the ram";
  EXPECT_FALSE(kite->activeSelf());

  hero->onTriggerEnter(*bullet);
  // The bullet's damage of 7 was set through setProps() and comes on top of the kite's.
  EXPECT_EQ(hero->getHp(), 1000 - ram - 7);
  EXPECT_FALSE(bullet->activeSelf()) << "the bullet goes back to its pool";
  int hitEffects = 0;
  for (auto* r : scene.roots())
    if (r->name() == "BulletHit") {
      ++hitEffects;
      EXPECT_EQ(r->position(), (Vec3{0.5f, -1.5f, 0.0f}));
    }
  EXPECT_EQ(hitEffects, 1);
}

TEST_F(VantorTest, InvulnerabilityBlinksForThreeSecondsAndIsNotExtended) {
  Vantor* hero = preparedHero(0);
  hero->getInvulnerability(3.0f);
  // Half-transparent from 0.5 to 0.75 s, 1.0 to 1.25 s, ... 2.5 to 2.75 s.
  const std::vector<std::pair<double, float>> samples = {
      {0.1, 1.0f}, {0.3, 1.0f}, {0.6, 0.5f}, {0.9, 1.0f}, {1.1, 0.5f}, {1.4, 1.0f},
      {1.6, 0.5f}, {1.9, 1.0f}, {2.1, 0.5f}, {2.4, 1.0f}, {2.6, 0.5f}, {2.9, 1.0f}};
  for (auto [at, alpha] : samples) {
    runUntil(at);
    EXPECT_EQ(ship(hero).color.a, alpha) << "at " << at << " s";
    EXPECT_TRUE(hero->invulnerabilityCo) << "at " << at << " s";
    // More than the 1000 hit points, so a single hit let through would destroy the hero.
    hero->takeDamage(5000);
    EXPECT_EQ(hero->getHp(), 1000) << "no damage while invulnerable";
    // The exact comparison holds because at is a copy of the same literal in the table.
    if (at == 1.1) hero->getInvulnerability(3.0f);
  }
  // Had the call at 1.1 s extended the effect, it would last until 4.1 s.
  runUntil(3.05);
  EXPECT_FALSE(hero->invulnerabilityCo) << "the second call did not extend it";
  EXPECT_EQ(ship(hero).color, (platform::Color{1.0f, 1.0f, 1.0f, 1.0f}));
  hero->takeDamage(10);
  EXPECT_EQ(hero->getHp(), 990);
  // A blink started at 1.1 s would be half-transparent from 3.6 to 3.85 s, so this moment would
  // reveal it.
  runUntil(3.65);
  EXPECT_EQ(ship(hero).color.a, 1.0f) << "no second blinking started at 1.1 s";
}

TEST_F(VantorTest, AnInvulnerableHeroStillDestroysKitesAndRemovesBullets) {
  Vantor* hero = preparedHero(0);
  hero->getInvulnerability(3.0f);
  GameObject* kite = spawner->getEntity(EnemyType::Kite);
  kite->setActive(true);
  GameObject* bullet = spawner->getEntity(BulletType::Trapezoid);
  bullet->setActive(true);
  // The damage of 50 would show in the hit points if the bullet still hurt.
  bullet->getComponent<Bullet>()->setProps({}, 1.0f, 50);
  hero->onTriggerEnter(*kite);
  hero->onTriggerEnter(*bullet);
  EXPECT_EQ(hero->getHp(), 1000);
  EXPECT_FALSE(kite->activeSelf());
  EXPECT_FALSE(bullet->activeSelf());
}

TEST_F(VantorTest, InvulnerabilityEndsWhenTheBattleIsOff) {
  Vantor* hero = preparedHero(0);
  hero->getInvulnerability(3.0f);
  runUntil(0.6);
  EXPECT_EQ(ship(hero).color.a, 0.5f);
  GameController::state = GameState::Off;
  // The blink would turn opaque at 0.75 s anyway, so the empty invulnerabilityCo is the real proof
  // that the effect has ended early.
  runUntil(0.8);
  EXPECT_FALSE(hero->invulnerabilityCo);
  EXPECT_EQ(ship(hero).color.a, 1.0f);
}

TEST_F(VantorTest, TheBoostFiresARingAndEndsAfterItsFifty_firstTick) {
  Vantor* hero = preparedHero(0);
  hero->getBoostAbility();
  // A frame of no length completes the change of gun without using up boost time.
  scene.frame(0.0f);
  auto* ring = dynamic_cast<OrbicularShoot*>(gun(hero));
  ASSERT_NE(ring, nullptr);
  EXPECT_EQ(ring->bulletCount, 12);
  EXPECT_EQ(ring->bulletDamage, 4);
  // The boost multiplies the bullet speed by 1.25 and divides the delay by 2.5: 6.25 units per
  // second and a shot each 0.16 s.
  EXPECT_EQ(ring->bulletSpeed, 5.0f * 1.25f);
  EXPECT_EQ(ring->shootDelay, 0.4f / 2.5f);
  EXPECT_EQ(childNamesFrom(hero->gameObject(), 3), std::vector<std::string>{"BoostEffect"});

  // A tick lasts 0.1 s, so the 51st falls at 5.1 s. The two checks lie one frame before and one
  // after it.
  runUntil(5.075);
  EXPECT_NE(dynamic_cast<OrbicularShoot*>(gun(hero)), nullptr) << "still boosted after 50 ticks";
  runUntil(5.125);
  SimpleShoot* simple = gun(hero);
  ASSERT_NE(simple, nullptr);
  // OrbicularShoot is also found as a SimpleShoot, so a failed cast is what shows that the plain
  // gun is back.
  EXPECT_EQ(dynamic_cast<OrbicularShoot*>(simple), nullptr) << "the simple gun is back at 5.1 s";
  EXPECT_EQ(simple->bulletDamage, 4);
  EXPECT_EQ(simple->bulletSpeed, 5.0f);
  EXPECT_EQ(simple->shootDelay, 0.4f);
  EXPECT_TRUE(childNamesFrom(hero->gameObject(), 3).empty()) << "the boost effect is gone";
  EXPECT_FALSE(hero->boostCo);
}

TEST_F(VantorTest, ASecondBonusRestartsTheBoost) {
  Vantor* hero = preparedHero(0);
  hero->getBoostAbility();
  runUntil(3.0125);
  // Without a restart the first boost would end at 5.1 s, long before the check at about 8.2 s.
  hero->getBoostAbility();
  runUntil(8.175);
  EXPECT_NE(dynamic_cast<OrbicularShoot*>(gun(hero)), nullptr);
  EXPECT_TRUE(hero->boostCo);
  runUntil(8.225);
  EXPECT_EQ(dynamic_cast<OrbicularShoot*>(gun(hero)), nullptr);
  EXPECT_FALSE(hero->boostCo);
  // The restart must not leave a second ring gun behind.
  EXPECT_EQ(hero->gameObject().getComponents<OrbicularShoot>().size(), 0u);
}

TEST_F(VantorTest, TheBoostEndsWithinATickOnceTheBattleIsOff) {
  Vantor* hero = preparedHero(0);
  hero->getBoostAbility();
  runUntil(1.0);
  GameController::state = GameState::Off;
  // Just past one more tick of 0.1 s, since the boost notices the state when it ticks.
  runUntil(1.125);
  EXPECT_EQ(dynamic_cast<OrbicularShoot*>(gun(hero)), nullptr);
  EXPECT_TRUE(childNamesFrom(hero->gameObject(), 3).empty());
}

TEST_F(VantorTest, AHeroDestroyedWhileBoostingGetsItsSimpleGunBack) {
  Vantor* hero = preparedHero(0);
  hero->getBoostAbility();
  runUntil(0.5);
  // The fatal hit deactivates the hero in the middle of the boost. The gun and the effect have to
  // be put right with that, as the single short frame below leaves no time for the remaining
  // ticks.
  hero->takeDamage(5000);
  scene.frame(0.02f);
  EXPECT_EQ(dynamic_cast<OrbicularShoot*>(gun(hero)), nullptr);
  EXPECT_FALSE(hero->boostCo);
  EXPECT_TRUE(childNamesFrom(hero->gameObject(), 3).empty());
}

TEST_F(VantorTest, UpgradeEffectsAndSoundsByLevel) {
  using S = SoundType;
  struct Case {
    int32_t level;
    std::vector<std::string> effects;
    std::vector<SoundType> sounds;
  };
  // A multiple of five adds the colour effect, and level 25 the form effect as well. Colours stop
  // after 195, so 200 gets the plain upgrade although it is a multiple of five.
  const std::vector<Case> cases = {
      {25,
       {"HeroUpgrade", "HeroColorUpgrade", "HeroFormUpgrade"},
       {S::CardUpgrade, S::CardUpgradeX5, S::CardUpgradeX10}},
      {26, {"HeroUpgrade"}, {S::CardUpgrade}},
      {30, {"HeroUpgrade", "HeroColorUpgrade"}, {S::CardUpgrade, S::CardUpgradeX5}},
      {195, {"HeroUpgrade", "HeroColorUpgrade"}, {S::CardUpgrade, S::CardUpgradeX5}},
      {196, {"HeroUpgrade"}, {S::CardUpgrade}},
      {200, {"HeroUpgrade"}, {S::CardUpgrade}},
  };
  for (const Case& c : cases) {
    Vantor* hero = makeHero(0);
    scene.frame(0.02f);
    // Clears audio sources left from earlier, so that the sounds compared below come from
    // upgrade().
    for (auto* s : scene.findObjectsOfType<platform::AudioSource>(true)) s->gameObject().destroy();
    scene.frame(0.02f);
    store.setInt("VantorLevel", c.level);
    hero->upgrade();
    EXPECT_EQ(childNamesFrom(hero->gameObject(), 3), c.effects) << "level " << c.level;
    EXPECT_EQ(world.soundsPlayed(), c.sounds) << "level " << c.level;
    hero->gameObject().destroy();
  }
}

TEST_F(VantorTest, UpgradesAtMultiplesOfFiveChangeTheSkins) {
  Vantor* hero = makeHero(0);
  store.setInt("VantorLevel", 25);
  hero->upgrade();
  EXPECT_EQ(ship(hero).sprite, skins[5]);
  EXPECT_EQ(spawner->bulletTypes[0].obj->sprite, bulletSprites[0]);
  // Level 26 is not a multiple of five, so the skin set at 25 has to stay.
  store.setInt("VantorLevel", 26);
  hero->upgrade();
  EXPECT_EQ(ship(hero).sprite, skins[5]);
}

TEST_F(VantorTest, UpgradesPast195SpinTheShipFaster) {
  store.setInt("VantorSpeed", 10);
  Vantor* hero = makeHero(0);
  scene.frame(0.02f);
  auto* rotator = hero->gameObject().child(2)->getComponent<Rotator>();
  // The speed builds up over the two rounds: 10 becomes 12 and then 14. Level 500 shows that this
  // growth goes on far past 196.
  for (int32_t level : {196, 500}) {
    store.setInt("VantorLevel", level);
    const int32_t before = store.getInt("VantorSpeed");
    hero->upgrade();
    EXPECT_EQ(store.getInt("VantorSpeed"), before + 2);
    EXPECT_TRUE(store.isCommitted("VantorSpeed")) << "saved at once";
    EXPECT_EQ(rotator->rotationSpeed, float(before + 2));
    // The hero was made at level 0, so skin 0 shows that these upgrades do not touch the sprite.
    EXPECT_EQ(ship(hero).sprite, skins[0]) << "the skins stay";
  }
}

TEST_F(VantorTest, TheQuickMoveTakesPointNineSecondsOfRealTime) {
  for (float scale : {0.0f, 1.0f, 2.0f}) {
    Vantor::resetStatics();
    Vantor* hero = makeHero(0);
    hero->gameObject().setPosition({0.0f, 0.5f, -0.5f});
    auto* caller = scene.createObject("App")->addComponent<Caller>();
    platform::Time::setTimeScale(scale);
    scene.frame(0.1f);
    // The routine belongs to the caller, not to the hero, and takes the target position as its
    // argument.
    platform::RoutineHandle move = caller->startRoutine(hero->quickMove({0.0f, -2.0f, -0.5f}));
    for (int i = 0; i < 7; ++i) scene.frame(0.1f);
    EXPECT_TRUE(move.running()) << "scale " << scale << " after 0.8 s";
    for (int i = 0; i < 3; ++i) scene.frame(0.1f);
    // The end depends on real time and the movement on game time. At scale 0 the routine therefore
    // still finishes, but the hero has not moved.
    EXPECT_FALSE(move.running()) << "scale " << scale << " after 1.1 s";
    const float y = hero->gameObject().position().y;
    if (scale == 0.0f)
      EXPECT_EQ(y, 0.5f) << "no game time, no way: it ends where it is";
    else
      EXPECT_LT(y, -1.8f);
    // Static, so it is put back before the next round and for the tests that follow.
    platform::Time::setTimeScale(1.0f);
    hero->gameObject().destroy();
  }
}

}  // namespace
}  // namespace nimbrel
