#pragma once

#include "battle/spawn_types.h"
#include "combat/enemy_kind.h"

namespace nimbrel {

/// Enemy kind that holds at 2.25 units and fires fast single bullets.
class Tricher : public KindEnemy<EnemyType::Tricher> {};

}  // namespace nimbrel
