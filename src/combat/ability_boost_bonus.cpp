#include "combat/ability_boost_bonus.h"

#include "hero/vantor.h"
#include "platform/scene/game_object.h"

namespace nimbrel {

namespace {
// The enemy's own child comes first; the marker it attached for this bonus is next.
constexpr size_t kMarkerChild = 1;
}  // namespace

void AbilityBoostBonus::spawnBonus() {
  if (Vantor::I) Vantor::I->getBoostAbility();
}

void AbilityBoostBonus::onDestroy() {
  if (auto* marker = gameObject().child(kMarkerChild)) marker->destroy();
}

}  // namespace nimbrel
