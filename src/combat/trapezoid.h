#pragma once

#include "combat/enemy_kind.h"
#include "combat/spawn_types.h"

namespace nimbrel {

/// Enemy kind that closes in slowly to 1.4 units and fires single bullets.
class Trapezoid : public KindEnemy<EnemyType::Trapezoid> {};

}  // namespace nimbrel
