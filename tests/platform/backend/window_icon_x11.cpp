/*
 * Reads a window's icon back from the X server through the Xlib display that SDL holds, and
 * converts it to an image.
 */
#include "platform/backend/window_icon_x11.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace nimbrel::platform {

std::optional<Image> x11WindowIcon(SDL_Window* window) {
  SDL_SysWMinfo info;
  // SDL fills in the window details only if the caller has first set the version it was built
  // against.
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
    return std::nullopt;
  Display* d = info.info.x11.display;
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, left = 0;
  unsigned char* data = nullptr;
  XGetWindowProperty(d, info.info.x11.window, XInternAtom(d, "_NET_WM_ICON", False), 0, 1 << 20,
                     False, XA_CARDINAL, &type, &format, &items, &left, &data);
  std::optional<Image> icon;
  // Xlib hands 32-bit items over as longs: width, height, then the ARGB pixels by rows.
  const auto* v = reinterpret_cast<const unsigned long*>(data);
  // Accepts a property holding exactly one picture: 16x16 needs 2 + 256 = 258 items, so a list of
  // several sizes gives no icon.
  if (data && items >= 2 && items == 2 + v[0] * v[1]) {
    icon = Image(int(v[0]), int(v[1]));
    for (size_t i = 0; i < icon->pixels.size(); ++i) icon->pixels[i] = uint32_t(v[2 + i]);
  }
  if (data) XFree(data);
  return icon;
}

}  // namespace nimbrel::platform
