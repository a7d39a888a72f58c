#pragma once

#include <cstdint>

#include "battle/damage_tally.h"

namespace nimbrel {

/// One autoplayed battle, as the battle log keeps it.
struct BattleRecord {
  int32_t level = 0;  // the level the battle was fought at
  bool won = false;
  int64_t reward = 0;  // all the battle paid, the collect's multiple included
  int64_t money = 0;   // the balance once it was collected
  int32_t heroLevel = 0;
  int32_t orbLevel = 0;
  int32_t earningsLevel = 0;
  DamageTally::Totals damage{};
  double seconds = 0.0;  // simulated seconds from the play press to the collect
};

}  // namespace nimbrel
