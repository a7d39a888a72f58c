/*
 * Compares the path constants the game uses with what a started game world has registered in its
 * scene's resources. One test asks for the templates and sprite sets by path, one provokes the
 * error for an unknown path, and one follows the battle effects from the spawner back to the
 * registry. All of them need start() first, since they look at the scene the game has built.
 */
#include "common/resource_paths.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>

#include "combat/spawner.h"
#include "platform/scene/scene.h"
#include "support/game_world.h"

namespace nimbrel {
namespace {

namespace paths = resource_paths;

// Every path the game asks for must be registered by the scene the game builds: a name that
// drifts between the two fails here instead of in the middle of a battle.
TEST(ResourcePaths, TheBuiltSceneRegistersEveryTemplateAndSpriteSetTheGameAsksFor) {
  testing::GameWorld world;
  world.start();
  const platform::Resources& r = world.scene().resources();
  // The list is written out by hand, so a new path constant is covered once it is added here.
  // EXPECT lets the loop go on, and one run names all the paths that are missing.
  for (const char* path : {paths::TRAPEZOID,
                           paths::TRICHER,
                           paths::KITE,
                           paths::DRIVER,
                           paths::THINKER,
                           paths::SUNSAW,
                           paths::HERO_BULLET,
                           paths::TRAPEZOID_BULLET,
                           paths::THINKER_BULLET,
                           paths::TRICHER_BULLET,
                           paths::EXPLOSION,
                           paths::BULLET_HIT,
                           paths::COIN,
                           paths::SPARKS,
                           paths::SPAWN_MARKER,
                           paths::BONUS_MARKER,
                           paths::CARD_UPGRADE_EFFECT,
                           paths::HERO_DESTROY_EFFECT,
                           paths::BOOST_EFFECT,
                           paths::HERO_UPGRADE,
                           paths::HERO_COLOR_UPGRADE,
                           paths::HERO_FORM_UPGRADE,
                           paths::IMPACT_LASER_EFFECT,
                           paths::ORB_UPGRADE,
                           paths::PAUSE,
                           paths::REVIVE,
                           paths::GAMEOVER,
                           paths::EARNINGS,
                           paths::SETTINGS,
                           paths::RATE_US,
                           paths::TUTORIAL,
                           paths::ENERGY})
    EXPECT_TRUE(r.hasTemplate(path)) << path;
  // These two paths stand for sets, so they are loaded whole and must hold at least one entry.
  EXPECT_FALSE(r.loadAll(paths::HERO_SKINS).empty());
  EXPECT_FALSE(r.loadAll(paths::HERO_BULLET_SKINS).empty());
}

TEST(ResourcePaths, AnUnregisteredTemplateIsAnErrorThatNamesIt) {
  testing::GameWorld world;
  world.start();
  // FAIL is reached when nothing is thrown. An exception of another type passes the handler by,
  // and the test framework reports it as a failure too.
  try {
    world.scene().instantiate("Prefabs/NoSuchThing");
    FAIL() << "no error";
  } catch (const std::out_of_range& e) {
    // The message has to carry the path, or a failed lookup could not be traced to the name that
    // caused it.
    EXPECT_NE(std::string(e.what()).find("Prefabs/NoSuchThing"), std::string::npos) << e.what();
  }
}

// The spawner the game builds holds one effect per battle effect, each the one its name says.
TEST(ResourcePaths, TheSpawnersEffectsAreTheNamedOnes) {
  testing::GameWorld world;
  world.start();
  // Stops the test here, because the checks below go through this accessor.
  ASSERT_TRUE(Spawner::I);
  const platform::Resources& r = world.scene().resources();
  const std::pair<BattleEffect, const char*> cases[] = {
      {BattleEffect::Explosion, paths::EXPLOSION},
      {BattleEffect::BulletHit, paths::BULLET_HIT},
      {BattleEffect::Coin, paths::COIN},
      {BattleEffect::Sparks, paths::SPARKS},
      {BattleEffect::SpawnMarker, paths::SPAWN_MARKER},
      {BattleEffect::BonusMarker, paths::BONUS_MARKER}};
  // Compares with the very template registered under the path, so two effects swapped in the
  // spawner fail even though both exist.
  for (const auto& [effect, path] : cases)
    EXPECT_EQ(Spawner::I->effect(effect), r.templateAt(path)) << path;
  // The cast makes a value beyond the six effects above; the spawner must answer null for it
  // instead of reading past its list.
  EXPECT_EQ(Spawner::I->effect(BattleEffect(6)), nullptr) << "past the list";
}

}  // namespace
}  // namespace nimbrel
