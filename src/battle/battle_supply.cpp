/*
 * Hands out pooled objects, reusing an inactive one before instantiating another, so a pool grows
 * only when nothing in it is free.
 */
#include "battle/battle_supply.h"

#include "platform/scene/scene.h"
#include "platform/scene/services.h"

namespace nimbrel {

using platform::GameObject;
using platform::Ref;

platform::TemplatePtr BattleSupply::effect(BattleEffect which) const {
  const auto index = size_t(which);
  return index < effects.size() ? effects[index] : nullptr;
}

GameObject* BattleSupply::takeFree(std::vector<Ref<GameObject>>& pool,
                                   const platform::TemplatePtr& obj) {
  for (auto& o : pool)
    if (o && !o->activeInHierarchy()) return o.get();
  if (!obj) return nullptr;
  GameObject* fresh = platform::scene().instantiate(*obj);
  if (!fresh) return nullptr;
  // Callers receive an inactive object either way. Until it is activated it still counts as free,
  // and another request can return it again.
  fresh->setActive(false);
  pool.push_back(fresh);
  return fresh;
}

GameObject* BattleSupply::getEntity(BulletType type) {
  const size_t index = poolIndex(bulletTypes, type);
  // An unknown type maps to index 0, so these checks catch absent pools and empty or shorter
  // lists.
  if (!bullets || index >= bullets->size() || index >= bulletTypes.size()) return nullptr;
  return takeFree((*bullets)[index], bulletTypes[index].obj);
}

}  // namespace nimbrel
