#pragma once

#include <optional>

#include "platform/base/image.h"

struct SDL_Window;

namespace nimbrel::platform {

/// The icon an X11 window carries for the window manager (_NET_WM_ICON); none when the window
/// is not on X11 or has no icon. Apart from the tests that use it: Xlib's macros clash with
/// GoogleTest's names.
std::optional<Image> x11WindowIcon(SDL_Window* window);

}  // namespace nimbrel::platform
