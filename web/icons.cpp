// Writes the web page's icons (home screen, install prompt, favicon) from the game's own art:
// the first hero ship on the game's night blue.   usage: nimbrel_icons OUT_DIR
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/image.h"
#include "platform/renderer.h"
#include "scene/content/hero_skins.h"

using nimbrel::platform::Color;
using nimbrel::platform::Image;

namespace {

// The picture's colour at (x, y) in its own pixels, blended between the four nearest.
Color sample(const Image& img, float x, float y) {
  const int x0 = std::clamp(int(std::floor(x)), 0, img.width - 1);
  const int y0 = std::clamp(int(std::floor(y)), 0, img.height - 1);
  const int x1 = std::min(x0 + 1, img.width - 1), y1 = std::min(y0 + 1, img.height - 1);
  const float fx = std::clamp(x - float(x0), 0.0f, 1.0f),
              fy = std::clamp(y - float(y0), 0.0f, 1.0f);
  Color out{0, 0, 0, 0};
  const std::pair<int, int> at[] = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}};
  const float w[] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
  for (int i = 0; i < 4; ++i) {
    const Color c = Image::unpack(img.at(at[i].first, at[i].second));
    out.r += c.r * c.a * w[i];
    out.g += c.g * c.a * w[i];
    out.b += c.b * c.a * w[i];
    out.a += c.a * w[i];
  }
  if (out.a > 0) {
    out.r /= out.a;
    out.g /= out.a;
    out.b /= out.a;
  }
  return out;
}

// size x size pixels: a round-cornered night-blue tile (full bleed when maskable) with the ship
// filling `fill` of it.
Image icon(const Image& ship, int size, float fill, bool fullBleed) {
  Image out(size, size, 0);
  const float r = fullBleed ? 0.0f : size * 0.18f;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float dx = std::max({r - x - 0.5f, x + 0.5f - (size - r), 0.0f});
      const float dy = std::max({r - y - 0.5f, y + 0.5f - (size - r), 0.0f});
      const float edge =
          r > 0 ? std::clamp(r - std::sqrt(dx * dx + dy * dy) + 0.5f, 0.0f, 1.0f) : 1;
      const float t = float(y) / float(size);  // lighter towards the top, as the sky in play
      out.blend(
          x, y,
          Color{0.043f + 0.06f * (1 - t), 0.063f + 0.08f * (1 - t), 0.19f + 0.12f * (1 - t), edge});
    }
  const float scale = float(ship.width) / (size * fill);
  const float offset = size * (1 - fill) / 2;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float sx = (x + 0.5f - offset) * scale - 0.5f, sy = (y + 0.5f - offset) * scale - 0.5f;
      if (sx < -1 || sy < -1 || sx > ship.width || sy > ship.height) continue;
      out.blend(x, y, sample(ship, sx, sy));
    }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: nimbrel_icons OUT_DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  const auto skins = nimbrel::content::heroSkins();
  const Image& ship = *skins.front()->image();
  struct Out {
    const char* name;
    int size;
    float fill;
    bool maskable;
  };
  // A maskable icon keeps its picture inside the middle 80 %, which every mask shows.
  const Out outs[] = {{"icon-32.png", 32, 0.92f, false},
                      {"icon-192.png", 192, 0.86f, false},
                      {"icon-512.png", 512, 0.86f, false},
                      {"icon-maskable-512.png", 512, 0.66f, true}};
  for (const Out& o : outs)
    if (!nimbrel::platform::Renderer::savePng(icon(ship, o.size, o.fill, o.maskable),
                                              dir + "/" + o.name))
      return 1;
  return 0;
}
