#pragma once

#include "combat/enemy_kind.h"
#include "combat/spawn_types.h"

namespace nimbrel {

/// Enemy kind that dives straight at the hero and rams it; no weapon.
class Kite : public KindEnemy<EnemyType::Kite> {};

}  // namespace nimbrel
