#pragma once

#include <vector>

#include "platform/base/image.h"

namespace nimbrel::content {

/// Hero ship pictures are square, 1.05 x 1.05 world units, a design that spins about its centre,
/// the hull about 0.9 units wide.
inline constexpr int kHeroSkinPx = 168;
inline constexpr float kHeroPixelsPerUnit = 160.0f;
inline constexpr int kHeroSkinCount = 40;
inline constexpr int kHeroSkinsPerForm = 5;

/// The hero's ship for every look; show index i for ship levels 5i to 5i+4. Each picture is
/// made when it is first shown.
std::vector<platform::SpritePtr> heroSkins();
/// Look i painted px pixels square, framed as its sprite; lines, bevels and glows grow with the
/// picture, so every size shows the same ship.
platform::Image heroSkinPicture(int index, int px);

}  // namespace nimbrel::content
