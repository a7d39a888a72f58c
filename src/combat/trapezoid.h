#pragma once

#include "combat/enemy.h"
#include "combat/spawn_types.h"

namespace nimbrel {

/// Enemy kind that closes in slowly to 1.4 units and fires single bullets.
class Trapezoid : public Enemy {
 public:
  EnemyType getType() const override { return EnemyType::Trapezoid; }
  double getHPCoeff() const override { return 1.11241; }
  double getDamageCoeff() const override { return 0.2; }

 protected:
  void onCreated() override;
};

}  // namespace nimbrel
