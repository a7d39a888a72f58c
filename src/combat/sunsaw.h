#pragma once

#include "battle/spawn_types.h"
#include "combat/enemy_kind.h"

namespace nimbrel {

/// An enemy kind that no level sends: no strategies or weapon of its own.
class Sunsaw : public KindEnemy<EnemyType::Sunsaw> {};

}  // namespace nimbrel
