/*
 * Adds removed hit points to the slot its source indexes directly, so enumerators must stay below
 * kDamageSourceCount.
 */
#include "battle/damage_tally.h"

#include "common/saturating_math.h"

namespace nimbrel {

void DamageTally::add(DamageSource source, int64_t removed) {
  int64_t& total = totals_[size_t(source)];
  total = addSaturated(total, removed);
}

void DamageTally::resetStatics() {
  totals_.fill(0);
}

}  // namespace nimbrel
