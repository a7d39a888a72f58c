/*
 * Scans the BattleSupply pools for the nearest active enemy and passes its position to the Entity
 * that awake() found on the same object. The result travels in the entity's target and hasTarget,
 * which HeroMove reads before it moves.
 */
#include "hero/enemy_find.h"

#include <limits>

#include "battle/battle_supply.h"
#include "battle/foe.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"

namespace nimbrel {

void EnemyFind::awake() {
  entity = getComponent<Entity>();
}

void EnemyFind::findEntity() {
  if (!entity) return;
  entity->hasTarget = true;
  const platform::Vec3 self = position();
  float best = std::numeric_limits<float>::max();
  if (BattleSupply::I && BattleSupply::I->enemies) {
    // Strictly nearer only, so a tie keeps the enemy met first.
    for (const auto& pool : *BattleSupply::I->enemies) {
      for (const auto& ref : pool) {
        platform::GameObject* enemy = ref.get();
        if (!enemy || !enemy->activeInHierarchy()) continue;
        const platform::Vec3 p = enemy->position();
        const float d = platform::Vec3::distance2d(p, self);
        if (d < best) {
          best = d;
          target = p;
        }
      }
    }
  }
  // The position is kept in a field, so a scan that finds nobody passes on the last one found.
  if (!scene().findObjectOfType<Foe>()) entity->hasTarget = false;
  entity->target = target;
}

}  // namespace nimbrel
