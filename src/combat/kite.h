#pragma once

#include "combat/enemy.h"
#include "combat/spawn_types.h"

namespace nimbrel {

/// Enemy kind that dives straight at the hero and rams it; no weapon.
class Kite : public Enemy {
 public:
  EnemyType getType() const override { return EnemyType::Kite; }
  double getHPCoeff() const override { return 1.1; }
  double getDamageCoeff() const override { return 0.42000000000000004; }

 protected:
  void onCreated() override;
};

}  // namespace nimbrel
