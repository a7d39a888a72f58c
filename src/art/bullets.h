#pragma once

#include <vector>

#include "platform/base/image.h"

namespace nimbrel::content {

/// Bullets point along +x; rotate them by their flight angle.
/// Hero bolts are 64 x 24 pixels at 160 per unit (0.4 x 0.15 units).
inline constexpr int kHeroBulletColours = 5;

/// The hero's bolts in five colours: cyan, green, gold, violet, white.
std::vector<platform::SpritePtr> bulletSprites();
/// An enemy shot for bullet type 1 Trapezoid (orange slug), 2 Thinker (magenta orb) or
/// 3 Tricher (red dart); 64 x 32 pixels at 160 per unit (0.4 x 0.2 units).
platform::SpritePtr enemyBulletSprite(int bulletType);

}  // namespace nimbrel::content
