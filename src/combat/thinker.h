#pragma once

#include "combat/enemy_kind.h"
#include "combat/spawn_types.h"

namespace nimbrel {

/// Enemy kind that holds at 1.8 units and fires parallel pairs.
class Thinker : public KindEnemy<EnemyType::Thinker> {};

}  // namespace nimbrel
