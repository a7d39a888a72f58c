#pragma once

#include "combat/enemy.h"
#include "combat/spawn_types.h"

namespace nimbrel {

/// Enemy kind that holds at 2.25 units and burns the hero with a beam.
class Driver : public Enemy {
 public:
  EnemyType getType() const override { return EnemyType::Driver; }
  double getHPCoeff() const override { return 1.11243; }
  double getDamageCoeff() const override { return 0.01; }

 protected:
  void onCreated() override;
};

}  // namespace nimbrel
