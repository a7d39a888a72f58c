/*
 * Fills the spawner's tables from the registered templates and the art. Enemy and bullet entries
 * pair a template with its type, while sheets, effects and hit materials are plain lists in which
 * the position carries the meaning. The templates are looked up under the same paths that
 * registerWorldTemplates registers them with.
 */
#include "layout/spawner_wiring.h"

#include "art/art.h"
#include "common/resource_paths.h"
#include "platform/render/material.h"

namespace nimbrel::layout {

namespace {
constexpr float kHitFlashAmount = 0.55f;  // 1 would draw a white silhouette
}  // namespace

void wireSpawner(Spawner& s, const platform::Resources& r) {
  namespace paths = resource_paths;
  using platform::Material;
  s.enemyTypes = {{r.templateAt(paths::TRAPEZOID), EnemyType::Trapezoid},
                  {r.templateAt(paths::TRICHER), EnemyType::Tricher},
                  {r.templateAt(paths::KITE), EnemyType::Kite},
                  {r.templateAt(paths::DRIVER), EnemyType::Driver},
                  {r.templateAt(paths::THINKER), EnemyType::Thinker}};
  s.bulletTypes = {{r.templateAt(paths::HERO_BULLET), BulletType::Hero},
                   {r.templateAt(paths::TRAPEZOID_BULLET), BulletType::Trapezoid},
                   {r.templateAt(paths::THINKER_BULLET), BulletType::Thinker},
                   {r.templateAt(paths::TRICHER_BULLET), BulletType::Tricher}};
  // Emptied first, so that wiring the same spawner again doesn't append a second set of sheets;
  // the other lists are replaced by assignment.
  s.sheets.clear();
  for (const auto& sheet : art().enemySheets) s.sheets.push_back(EnemySheet{sheet});
  s.effects = {r.templateAt(paths::EXPLOSION),    r.templateAt(paths::BULLET_HIT),
               r.templateAt(paths::COIN),         r.templateAt(paths::SPARKS),
               r.templateAt(paths::SPAWN_MARKER), r.templateAt(paths::BONUS_MARKER)};
  // Under steady fire an enemy flashes on every hit: the flash lightens it, so its damage
  // stage still shows.
  auto flash = Material::make("HitFlash", Material::Kind::Flash);
  flash->flashAmount = kHitFlashAmount;
  // The flash material must stay first and the normal one second.
  s.hitMats = {flash, Material::make("Enemy", Material::Kind::Normal)};
}

}  // namespace nimbrel::layout
