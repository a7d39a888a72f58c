#pragma once

#include "battle/spawn_types.h"
#include "combat/enemy_kind.h"

namespace nimbrel {

/// Enemy kind that closes in slowly to 1.4 units and fires single bullets.
class Trapezoid : public KindEnemy<EnemyType::Trapezoid> {};

}  // namespace nimbrel
