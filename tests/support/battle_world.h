#pragma once

#include <cstdint>
#include <string>

#include "battle/spawn_types.h"
#include "hero/vantor.h"
#include "platform/base/math.h"
#include "platform/scene/game_object.h"
#include "support/game_world.h"

namespace nimbrel::testing {

/// The saved progress a battle starts from.
struct BattleSetup {
  int level = 2;
  int shipLevel = 0;
  /// The orb card's damage; 0 keeps the orb from hurting anything.
  int64_t orbDamage = 0;
};

/// The real game restarted on saved progress and carried into a running battle. The spawner's
/// own release is held once its pools exist, so only the enemies a test places take part.
class BattleWorld : public GameWorld {
 public:
  explicit BattleWorld(BattleSetup setup = {}, uint64_t seed = 1);

  /// Saves the setup, restarts the game, presses play and waits until the battle runs;
  /// false when it does not.
  bool startBattle();
  /// An enemy of that kind taken from the spawner's pool, placed and activated.
  platform::GameObject* spawn(EnemyType type, platform::Vec3 at);
  /// A bullet of that type taken from the spawner's pool, resting at a point, activated.
  platform::GameObject* placeBullet(BulletType type, platform::Vec3 at, int64_t damage);
  /// Active bullets in the pool of that type.
  int activeBullets(BulletType type) const;
  /// Objects of the scene with that name, active or not, not yet being destroyed.
  int objectsNamed(const std::string& name);
  Vantor& hero() const { return *Vantor::I; }

  BattleSetup setup;
};

}  // namespace nimbrel::testing
