#pragma once

#include <vector>

#include "platform/base/image.h"

namespace nimbrel::content {

/// Enemy pictures are square, 0.8 x 0.8 world units, the craft about 0.7 units across and facing
/// down: its bottom edge is the side that faces the hero.
inline constexpr int kEnemyPx = 128;
inline constexpr float kEnemyPixelsPerUnit = 160.0f;
inline constexpr int kEnemyKinds = 7;
/// Entries of a sheet: damage stages 0 (nearly dead) to 3 (unhurt), then the bonus look.
inline constexpr int kEnemySheetSize = 5;
inline constexpr int kEnemyBonusEntry = 4;

/// The five looks of one enemy kind: 0 Trapezoid, 1 Tricher, 2 Kite, 3 Driver, 4 Thinker,
/// 5 Crosser, 6 Sunsaw. Index by damage stage, or kEnemyBonusEntry for the bonus look. The sheet
/// is made when one of its looks is first shown.
std::vector<platform::SpritePtr> enemySheet(int enemyType);

}  // namespace nimbrel::content
