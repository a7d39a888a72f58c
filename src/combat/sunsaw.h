#pragma once

#include "combat/enemy.h"
#include "combat/spawn_types.h"

namespace nimbrel {

/// An enemy kind that no level sends: no strategies or weapon of its own.
class Sunsaw : public Enemy {
 public:
  EnemyType getType() const override { return EnemyType::Sunsaw; }
  double getHPCoeff() const override { return 0.0; }
  double getDamageCoeff() const override { return 0.0; }
};

}  // namespace nimbrel
