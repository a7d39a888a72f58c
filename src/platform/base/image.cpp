/*
 * Packs float colours into 32-bit pixels, blends colours over them, and builds sprites whose
 * picture is held from the start or made on first use, each with an id from one atomic counter.
 */
#include "platform/base/image.h"

#include <atomic>
#include <cmath>

namespace nimbrel::platform {

namespace {
uint32_t channel(float v) {
  // Rounds to the nearest step: 0.5 gives 127.5, stored as 128.
  return uint32_t(std::lround(clamp01(v) * 255.0f));
}
}  // namespace

uint32_t Image::pack(const Color& c) {
  return (channel(c.a) << 24) | (channel(c.r) << 16) | (channel(c.g) << 8) | channel(c.b);
}

Color Image::unpack(uint32_t p) {
  return Color::rgba8(int((p >> 16) & 255), int((p >> 8) & 255), int(p & 255), int(p >> 24));
}

void Image::blend(int x, int y, const Color& c) {
  if (x < 0 || y < 0 || x >= width || y >= height || c.a <= 0.0f) return;
  Color d = unpack(at(x, y));
  // Stored colours are not multiplied by alpha, so the weighted sums below are divided by the
  // resulting alpha. Half-opaque red over an empty pixel gives a = 0.5 and r = 0.5 / 0.5 = 1: full
  // red at half alpha.
  float a = c.a + d.a * (1.0f - c.a);
  Color out{0, 0, 0, a};
  if (a > 0.0f) {
    out.r = (c.r * c.a + d.r * d.a * (1.0f - c.a)) / a;
    out.g = (c.g * c.a + d.g * d.a * (1.0f - c.a)) / a;
    out.b = (c.b * c.a + d.b * d.a * (1.0f - c.a)) / a;
  }
  at(x, y) = pack(out);
}

namespace {
uint64_t nextSpriteId() {
  static std::atomic<uint64_t> next{1};
  return next++;
}
}  // namespace

std::shared_ptr<Sprite> Sprite::make(std::string name, Image image, float pixelsPerUnit) {
  auto s = std::make_shared<Sprite>();
  s->name = std::move(name);
  s->image_ = std::make_shared<const Image>(std::move(image));
  s->pixelsPerUnit = pixelsPerUnit;
  s->id = nextSpriteId();
  return s;
}

std::shared_ptr<Sprite> Sprite::later(std::string name, float pixelsPerUnit,
                                      std::function<Picture()> make) {
  auto s = std::make_shared<Sprite>();
  s->name = std::move(name);
  s->later_ = std::make_shared<const MadeOnce<Picture>>(std::move(make));
  s->pixelsPerUnit = pixelsPerUnit;
  s->id = nextSpriteId();
  return s;
}

}  // namespace nimbrel::platform
