#pragma once

#include "combat/enemy_kind.h"
#include "combat/spawn_types.h"

namespace nimbrel {

/// Enemy kind that holds at 2.25 units and fires fast single bullets.
class Tricher : public KindEnemy<EnemyType::Tricher> {};

}  // namespace nimbrel
