#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace nimbrel::platform {

/// Encodes pictures as PNG quickly: its compression only finds runs of a pixel and rows that
/// repeat the one above, which is most of what a frame of the game holds, and takes a few
/// milliseconds for a frame where the general encoder takes tens.
class PngWriter {
 public:
  /// The PNG of w x h ARGB8888 pixels, rows pitch pixels apart; with alpha false every pixel is
  /// written opaque (RGB), else with its alpha (RGBA).
  static std::vector<uint8_t> encode(const uint32_t* pixels, int w, int h, int pitch, bool alpha);
  /// Writes that PNG to path; false when the file cannot be written.
  static bool save(const uint32_t* pixels, int w, int h, int pitch, bool alpha,
                   const std::string& path);
};

}  // namespace nimbrel::platform
