#pragma once

#include <optional>
#include <string>
#include <vector>

namespace nimbrel::platform {

/// A rectangle of the desktop, in screen pixels.
struct ScreenRect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
  bool operator==(const ScreenRect&) const = default;
};

/// A window size in screen pixels.
struct WindowSize {
  int w = 0;
  int h = 0;
  bool operator==(const WindowSize&) const = default;
};

/// The smallest window the game stays playable in. The canvas is 1080 units wide and its
/// smallest text is 36 units high, about 12 pixels at this width, and its smallest buttons are
/// 100 units, about 33 pixels: less is hard to read and to hit. The height is the same 9:16
/// field, so that a wide window never shows the field narrower than this either.
inline constexpr WindowSize kMinimumWindowSize{360, 640};

/// The window's size, place and fullscreen as the player left them on this machine; kept in
/// a small text file of its own, never with the saves, because it belongs to the screen.
struct WindowState {
  int width = 0;
  int height = 0;
  /// The window's top left on the desktop; none: the system places it.
  std::optional<int> x;
  std::optional<int> y;
  bool fullscreen = false;
  bool operator==(const WindowState&) const = default;

  /// $XDG_CONFIG_HOME/nimbrel/window.ini, else $HOME/.config/nimbrel/window.ini; empty when
  /// neither is set.
  static std::string defaultPath();
  /// The state kept in the file; nothing when there is none, and nothing with one log line
  /// when the file is not one of ours or is damaged.
  static std::optional<WindowState> load(const std::string& path);
  /// Writes the state through a temporary file renamed over the old one, so a write cut short
  /// leaves the old state; false, with a log line, when it cannot.
  bool save(const std::string& path) const;
  /// Forgets the place when too little of the window would be on any of the displays (a screen
  /// since unplugged or made smaller).
  void keepOnDisplays(const std::vector<ScreenRect>& displays);
};

/// A window size that fits in the usable area of a display, with the asked size's aspect; a size
/// that fits already is kept.
WindowSize fitWithin(WindowSize asked, ScreenRect usable);

}  // namespace nimbrel::platform
