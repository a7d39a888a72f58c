#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "battle/spawn_types.h"
#include "platform/base/static_reset.h"
#include "platform/scene/component.h"
#include "platform/scene/game_object.h"
#include "platform/scene/object.h"
#include "platform/scene/resources.h"

namespace nimbrel {

/// What the spawner hands every actor of a battle: the pools of live enemies and bullets, the
/// bullet and effect templates, and the battle's enemy count. The spawner builds on it, so the
/// ship and the guns draw from it without knowing the enemies the spawner makes.
class BattleSupply : public platform::Component {
 public:
  /// One pool per template record; no list at all between battles.
  using Pools = std::optional<std::vector<std::vector<platform::Ref<platform::GameObject>>>>;

  /// Layout: one record per bullet template; record 0 must be the hero's bullet.
  std::vector<BulletTemplate> bulletTypes;
  /// Layout: one template per BattleEffect, in its order.
  std::vector<platform::TemplatePtr> effects;
  Pools enemies;
  Pools bullets;

  inline static platform::Ref<BattleSupply> I;
  /// Enemies of the current battle; set when the spawn loop starts.
  inline static int32_t enemyCount = 0;
  static void resetStatics() {
    I.reset();
    enemyCount = 0;
  }
  inline static const platform::StaticReset staticReset_{&resetStatics};

  /// The effect's template, or nullptr when the layout gave none.
  platform::TemplatePtr effect(BattleEffect which) const;
  /// An inactive bullet of that type, made when its pool has none free; the caller activates it.
  platform::GameObject* getEntity(BulletType type);

 protected:
  static platform::GameObject* takeFree(std::vector<platform::Ref<platform::GameObject>>& pool,
                                        const platform::TemplatePtr& obj);
  /// The pool of type among records; the first for a type with no record.
  template <class Record, class Type>
  static size_t poolIndex(const std::vector<Record>& records, Type type) {
    for (size_t i = 0; i < records.size(); ++i)
      if (records[i].type == type) return i;
    return 0;
  }
};

}  // namespace nimbrel
