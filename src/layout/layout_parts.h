#pragma once

#include "layout/game_scene.h"
#include "platform/base/math.h"
#include "platform/render/sprite_renderer.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"

namespace nimbrel::layout {

/// Canvas sorting orders, lowest drawn first.
enum Order : int {
  kHubOrder = 1,
  kCardOrder = 2,
  kBattleOrder = 3,
  kEnergyEffectOrder = 15,
  kBattleOverlayOrder = 20,
  kTutorialOrder = 25,
  kEarningsOrder = 30,
  kSettingsOrder = 40,
  kRateUsOrder = 45,
  kQuitOrder = 50,
  kBlockerOrder = 100,
};

/// World sorting orders, lowest drawn first.
enum WorldOrder : int {
  kBackgroundOrder = -100,
  kEnemyOrder = 5,
  kBulletOrder = 8,
  kHeroOrder = 10,
  kOrbOrder = 11,
  kEffectOrder = 12,
  kCoinOrder = 30,
};

/// Trigger categories: who may touch whom.
enum Category : uint16_t {
  kHeroCategory = 1,
  kEnemyCategory = 2,
  kHeroBulletCategory = 4,
  kEnemyBulletCategory = 8,
  kOrbCategory = 16,
};

/// A sprite renderer on o, drawn at that order with that tint.
platform::SpriteRenderer* sprite(platform::GameObject* o, platform::SpritePtr s, int order,
                                 platform::Color tint = {});

void registerSprites(platform::Scene& scene);
void registerWorldTemplates(platform::Scene& scene);
void registerOverlayTemplates(platform::Scene& scene);
/// Camera, background, spawner, hero with orbit and orb.
void buildWorld(platform::Scene& scene, SceneRoots& roots);
/// The hub's main and card canvases, the economy components and the level bar.
void buildHub(platform::Scene& scene, SceneRoots& roots);
/// The battle canvas and the blocker canvas.
void buildBattle(platform::Scene& scene, SceneRoots& roots);

}  // namespace nimbrel::layout
