#pragma once

#include "combat/enemy_kind.h"
#include "combat/spawn_types.h"

namespace nimbrel {

/// Enemy kind that holds at 2.25 units and burns the hero with a beam.
class Driver : public KindEnemy<EnemyType::Driver> {};

}  // namespace nimbrel
