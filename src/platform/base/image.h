#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/made_once.h"
#include "platform/base/math.h"

namespace nimbrel::platform {

/// An RGBA8 pixel buffer, row-major from the top-left, drawn by the game's own content code.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // 0xAARRGGBB

  Image() = default;
  Image(int w, int h, uint32_t fill = 0) : width(w), height(h), pixels(size_t(w) * h, fill) {}
  uint32_t& at(int x, int y) { return pixels[size_t(y) * width + x]; }
  uint32_t at(int x, int y) const { return pixels[size_t(y) * width + x]; }
  /// Packs a colour into a pixel value.
  static uint32_t pack(const Color& c);
  static Color unpack(uint32_t p);
  /// Alpha-blends colour c over the pixel at (x, y); points outside are ignored.
  void blend(int x, int y, const Color& c);
};

/// An image shown in the world or the UI: the picture and how many pixels make one world unit.
/// A sprite made later() makes its picture the first time it is asked for, so that art nobody
/// shows is never made or held.
class Sprite {
 public:
  using Picture = std::shared_ptr<const Image>;

  std::string name;
  float pixelsPerUnit = 100.0f;
  /// Stable id for caches of drawn textures.
  uint64_t id = 0;

  /// Makes a sprite with a fresh id.
  static std::shared_ptr<Sprite> make(std::string name, Image image, float pixelsPerUnit = 100.0f);
  /// A sprite with a fresh id whose picture make gives on first use.
  static std::shared_ptr<Sprite> later(std::string name, float pixelsPerUnit,
                                       std::function<Picture()> make);
  /// The picture, made now if it is made later and nobody asked before.
  const Picture& image() const { return later_ ? later_->get() : image_; }
  /// Whether the picture is there without making it.
  bool made() const { return !later_ || later_->made(); }
  float worldWidth() const { return image() ? image()->width / pixelsPerUnit : 0.0f; }
  float worldHeight() const { return image() ? image()->height / pixelsPerUnit : 0.0f; }

 private:
  Picture image_;
  std::shared_ptr<const MadeOnce<Picture>> later_;
};

using SpritePtr = std::shared_ptr<Sprite>;

}  // namespace nimbrel::platform
