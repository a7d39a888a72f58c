#pragma once

#include "platform/base/image.h"

namespace nimbrel {

/// The sizes the desktop's icon theme is given, in pixels.
inline constexpr int kAppIconSizes[] = {16, 32, 48, 64, 128, 256, 512};
/// The size of the icon the window shows.
inline constexpr int kWindowIconPx = 64;

/// The game's icon, px pixels square: the player's first ship on the hub's sky in a rounded
/// square. The window's icon and the desktop's are this picture.
platform::Image appIcon(int px);

}  // namespace nimbrel
