#pragma once

#include "combat/enemy.h"
#include "combat/spawn_types.h"

namespace nimbrel {

/// Enemy kind that holds at 2.25 units and fires fast single bullets.
class Tricher : public Enemy {
 public:
  EnemyType getType() const override { return EnemyType::Tricher; }
  double getHPCoeff() const override { return 1.11185; }
  double getDamageCoeff() const override { return 0.16; }

 protected:
  void onCreated() override;
};

}  // namespace nimbrel
