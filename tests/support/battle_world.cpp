/*
 * Brings the full game into a running battle and then lets a test place enemies and bullets by
 * hand. startBattle must succeed first, since the other helpers use the spawner and the pools it
 * has filled by then.
 */
#include "support/battle_world.h"

#include "combat/spawner.h"
#include "economy/data.h"
#include "flow/app.h"
#include "flow/game_controller.h"
#include "weapons/bullet.h"

namespace nimbrel::testing {

using platform::GameObject;

namespace {

// Walks the tree depth first. An object being destroyed is not counted, but its children are still
// visited.
int countNamed(const std::string& name, const std::vector<GameObject*>& objects) {
  int n = 0;
  for (GameObject* o : objects) {
    if (o->name() == name && !o->destroying()) ++n;
    n += countNamed(name, o->children());
  }
  return n;
}

}  // namespace

BattleWorld::BattleWorld(BattleSetup s, uint64_t seed) : GameWorld(seed), setup(s) {}

bool BattleWorld::startBattle() {
  store.setInt("GameLevel", setup.level);
  store.setInt("VantorLevel", setup.shipLevel);
  store.setLong("Orb", setup.orbDamage);
  store.setInt("Energy", 100);
  // The setup has to be in the store before start, which rebuilds the game on that same store.
  store.save();
  start();
  waitForInput();
  App::I->onPlayClick();
  if (!until([] { return Data::isGame && GameController::state == GameState::Running; }))
    return false;
  // The first marker shows that the pools exist and the bar is laid out.
  if (!until([this] { return objectsNamed("SpawnMarker") > 0; }, 2.0f)) return false;
  Spawner::I->stopAllRoutines();
  return true;
}

GameObject* BattleWorld::spawn(EnemyType type, platform::Vec3 at) {
  GameObject* o = Spawner::I->getEntity(type);
  if (!o) return nullptr;
  // The position is set before activation, so the object is already in place when it becomes
  // active.
  o->setPosition(at);
  o->setActive(true);
  return o;
}

GameObject* BattleWorld::placeBullet(BulletType type, platform::Vec3 at, int64_t damage) {
  GameObject* o = Spawner::I->getEntity(type);
  if (!o) return nullptr;
  o->setPosition(at);
  o->setActive(true);
  // The zero vector and zero speed keep the bullet where it was put.
  if (auto* b = o->getComponent<Bullet>()) b->setProps({}, 0.0f, damage);
  return o;
}

int BattleWorld::activeBullets(BulletType type) const {
  const auto& records = Spawner::I->bulletTypes;
  if (!Spawner::I->bullets) return 0;
  int n = 0;
  // Records and pools are matched by index, so the loop stops at the shorter of the two.
  for (size_t i = 0; i < records.size() && i < Spawner::I->bullets->size(); ++i) {
    if (records[i].type != type) continue;
    for (const auto& o : (*Spawner::I->bullets)[i])
      if (o && o->activeInHierarchy()) ++n;
  }
  return n;
}

int BattleWorld::objectsNamed(const std::string& name) {
  return countNamed(name, scene().roots());
}

}  // namespace nimbrel::testing
