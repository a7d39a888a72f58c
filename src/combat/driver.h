#pragma once

#include "battle/spawn_types.h"
#include "combat/enemy_kind.h"

namespace nimbrel {

/// Enemy kind that holds at 2.25 units and burns the hero with a beam.
class Driver : public KindEnemy<EnemyType::Driver> {};

}  // namespace nimbrel
