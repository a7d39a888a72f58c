#pragma once

#include "combat/enemy.h"
#include "combat/spawn_types.h"

namespace nimbrel {

/// Enemy kind that holds at 1.8 units and fires parallel pairs.
class Thinker : public Enemy {
 public:
  EnemyType getType() const override { return EnemyType::Thinker; }
  double getHPCoeff() const override { return 1.11233; }
  double getDamageCoeff() const override { return 0.041666666666666664; }

 protected:
  void onCreated() override;
};

}  // namespace nimbrel
