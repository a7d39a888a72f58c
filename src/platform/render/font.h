#pragma once

#include <memory>
#include <string>
#include <vector>

struct SDL_Surface;

namespace nimbrel::platform {

/// The game's typeface in a regular and a bold cut, opened at any pixel size on demand.
class Font {
 public:
  enum class Align { Left, Center, Right };

  /// Opens overridePath when given, else the file named by $NIMBREL_FONT, else the system's
  /// DejaVu Sans; throws std::runtime_error naming every path searched when none opens.
  explicit Font(const std::string& overridePath = "");
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  /// The file the cut was opened from.
  const std::string& path(bool bold) const;
  /// Width in pixels of the widest line of text at a pixel size.
  float measure(const std::string& text, float pixelSize, bool bold) const;
  /// White text on transparent, lines aligned to each other; nullptr for empty text.
  /// The caller frees the surface with SDL_FreeSurface.
  SDL_Surface* render(const std::string& text, int pixelSize, bool bold, Align align) const;
  /// Makes UIText measure with this font for as long as the font lives.
  void installAsMeasure();

  /// Where the font is looked for, in order.
  static std::vector<std::string> searchPaths(bool bold, const std::string& overridePath);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace nimbrel::platform
