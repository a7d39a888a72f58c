#pragma once

#include "combat/enemy_kind.h"
#include "combat/spawn_types.h"

namespace nimbrel {

/// An enemy kind that no level sends: no strategies or weapon of its own.
class Sunsaw : public KindEnemy<EnemyType::Sunsaw> {};

}  // namespace nimbrel
