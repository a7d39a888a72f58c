/*
 * Gives a bonus enemy its look, taking the shared material and the sprite for its type from the
 * spawner. Without an enemy, renderer or spawner nothing changes.
 */
#include "combat/base_bonus.h"

#include "combat/enemy.h"
#include "combat/spawner.h"
#include "platform/render/sprite_renderer.h"
#include "platform/scene/game_object.h"

namespace nimbrel {

namespace {
// Indexes the same hitMats list as the constant of this name in enemy.cpp, so change both
// together.
constexpr size_t kNormalMaterial = 1;
constexpr size_t kBonusSprite = 4;
}  // namespace

void BaseBonus::setBonusSkin() {
  auto* enemy = getComponent<Enemy>();
  auto* sr = getComponent<platform::SpriteRenderer>();
  if (!enemy || !sr || !Spawner::I) return;
  const auto& spawner = *Spawner::I;
  if (kNormalMaterial < spawner.hitMats.size()) sr->material = spawner.hitMats[kNormalMaterial];
  const auto type = size_t(enemy->getType());
  if (type < spawner.sheets.size() && kBonusSprite < spawner.sheets[type].sheet.size())
    sr->sprite = spawner.sheets[type].sheet[kBonusSprite];
}

}  // namespace nimbrel
