#pragma once

#include <vector>

#include "art/bullets.h"  // bullets are effects too; kept in their own pair
#include "platform/base/image.h"

namespace nimbrel::content {

/// Small world sprites for effects and pickups. The sizes in world units are noted on each; the
/// white ones are meant to be tinted by the engine.

/// Gold coin with a rim and a shine, 0.4 units.
platform::SpritePtr coinSprite();
/// Eight frames of an explosion from flash to fading smoke, 1 unit.
std::vector<platform::SpritePtr> explosionFrames();
/// A soft fireball disc for particles, 0.5 units.
platform::SpritePtr fireballSprite();
/// Four light grey hull shards for particles (tintable), 0.2 units.
std::vector<platform::SpritePtr> debrisSprites();
/// A small bright four-pointed star, 0.2 units.
platform::SpritePtr sparkSprite();
/// A white dot with a soft round falloff (tintable), 0.2 units.
platform::SpritePtr particleDot();
/// A soft light grey smoke puff (tintable), 0.4 units.
platform::SpritePtr smokePuff();
/// The red warning reticle shown where an enemy will appear, 1 unit.
platform::SpritePtr spawnMarker();
/// The gold halo ring with stars that marks a bonus enemy, 1 unit.
platform::SpritePtr bonusMarker();
/// A bright flare where the laser strikes, 0.4 units.
platform::SpritePtr laserImpact();
/// A thin white glowing ring flashed on a hero upgrade (tintable), 1.2 units.
platform::SpritePtr upgradeFlashRing();
/// A burst of rays in every hue, for a new colour scheme, 1.2 units.
platform::SpritePtr colourUpgradeBurst();
/// A big gold and white starburst, for a new ship form, 1.2 units.
platform::SpritePtr formUpgradeBurst();
/// A twinkle of star points, for card upgrades, 0.4 units.
platform::SpritePtr cardSparkle();
/// The glowing orb the player steers: a white core and halo (tintable), 0.5 units.
platform::SpritePtr orbSprite();
/// A plain white square of 1 x 1 unit for the gradient sky.
platform::SpritePtr whiteSquare();

}  // namespace nimbrel::content
