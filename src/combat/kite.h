#pragma once

#include "battle/spawn_types.h"
#include "combat/enemy_kind.h"

namespace nimbrel {

/// Enemy kind that dives straight at the hero and rams it; no weapon.
class Kite : public KindEnemy<EnemyType::Kite> {};

}  // namespace nimbrel
