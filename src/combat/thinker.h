#pragma once

#include "battle/spawn_types.h"
#include "combat/enemy_kind.h"

namespace nimbrel {

/// Enemy kind that holds at 1.8 units and fires parallel pairs.
class Thinker : public KindEnemy<EnemyType::Thinker> {};

}  // namespace nimbrel
