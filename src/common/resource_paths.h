/*
 * Gives each resource path one named constant, so that a misspelt name fails to compile instead of
 * failing in play. Being inline, each constant is a single definition shared by the files that
 * include it. Card takes its upgrade effect's path from here and looks it up before paying, so an
 * unregistered path stops the purchase with the balance untouched.
 */
#pragma once

namespace nimbrel {

/// Every resource path the game registers and asks for. A path asked for but not registered is
/// a programming error: Resources::templateAt throws naming it.
namespace resource_paths {

// Enemy kinds, bullets and battle effects.
inline constexpr const char* TRAPEZOID = "Enemies/Trapezoid";
inline constexpr const char* TRICHER = "Enemies/Tricher";
inline constexpr const char* KITE = "Enemies/Kite";
inline constexpr const char* DRIVER = "Enemies/Driver";
inline constexpr const char* THINKER = "Enemies/Thinker";
// The spawner's band tables leave this kind out, so no level's pattern asks for it.
inline constexpr const char* SUNSAW = "Enemies/Sunsaw";
// A template path, not to be confused with tags::HERO_BULLET, the object tag that triggers
// compare.
inline constexpr const char* HERO_BULLET = "Bullets/Hero";
// Kite, Driver and Sunsaw have no bullet path of their own in this group.
inline constexpr const char* TRAPEZOID_BULLET = "Bullets/Trapezoid";
inline constexpr const char* THINKER_BULLET = "Bullets/Thinker";
inline constexpr const char* TRICHER_BULLET = "Bullets/Tricher";
inline constexpr const char* EXPLOSION = "Effects/Explosion";
inline constexpr const char* BULLET_HIT = "Effects/BulletHit";
inline constexpr const char* COIN = "Effects/Coin";
inline constexpr const char* SPARKS = "Effects/Sparks";
inline constexpr const char* SPAWN_MARKER = "Effects/SpawnMarker";
inline constexpr const char* BONUS_MARKER = "Effects/BonusMarker";

// Upgrade and hero effects.
inline constexpr const char* CARD_UPGRADE_EFFECT = "Prefabs/CardUpgradeEffect";
inline constexpr const char* HERO_DESTROY_EFFECT = "Prefabs/HeroDestroyEffect";
inline constexpr const char* BOOST_EFFECT = "Prefabs/BoostEffect";
inline constexpr const char* HERO_UPGRADE = "Prefabs/HeroUpgrade";
inline constexpr const char* HERO_COLOR_UPGRADE = "Prefabs/HeroColorUpgrade";
inline constexpr const char* HERO_FORM_UPGRADE = "Prefabs/HeroFormUpgrade";
inline constexpr const char* IMPACT_LASER_EFFECT = "Prefabs/ImpactLaserEffect";
inline constexpr const char* ORB_UPGRADE = "Prefabs/OrbUpgrade";

// Overlays.
inline constexpr const char* PAUSE = "Prefabs/Canvases/Pause";
inline constexpr const char* REVIVE = "Prefabs/Canvases/Revive";
inline constexpr const char* GAMEOVER = "Prefabs/Canvases/Gameover";
inline constexpr const char* EARNINGS = "Prefabs/Canvases/Earnings";
inline constexpr const char* SETTINGS = "Prefabs/Canvases/Settings";
inline constexpr const char* RATE_US = "Prefabs/Canvases/RateUs";
inline constexpr const char* TUTORIAL = "Prefabs/Canvases/Tutorial";
inline constexpr const char* ENERGY = "Prefabs/Canvases/Energy";
inline constexpr const char* QUIT = "Prefabs/Canvases/Quit";

// Sprite sets.
inline constexpr const char* HERO_SKINS = "Sprites/Hero/heroSkins";
// Names a set of sprites, while HERO_BULLET above names the bullet object's template; the two are
// not interchangeable.
inline constexpr const char* HERO_BULLET_SKINS = "Sprites/Bullets/bullets";

}  // namespace resource_paths
}  // namespace nimbrel
