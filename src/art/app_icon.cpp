#include "art/app_icon.h"

#include <cmath>

#include "art/canvas.h"
#include "art/hero_skins.h"
#include "art/paint.h"
#include "hero/background.h"

namespace nimbrel {

namespace {

using content::Canvas;
using content::Fill;
using platform::Color;

// The look a new player flies, so the icon is the ship the hub first shows.
constexpr int kIconSkin = 0;
// The sky's square fills this much of the picture, the ship this much of the square.
constexpr float kSkyHalf = 0.94f;
constexpr float kShipShare = 0.86f;

Color sky(const int (&c)[4]) {
  return Color::rgba8(c[0], c[1], c[2], c[3]);
}

// Canvas units span half the picture: the square reaches kSkyHalf from the centre.
platform::Image paintSky(int px) {
  const Background::ColorPair& row = Background::colors[0];
  Canvas c(px, px, float(px) * 0.5f, float(px) / 128.0f);
  const content::Shape square = content::roundedRect({0, 0}, {kSkyHalf, kSkyHalf}, 0.34f);
  c.fill(square, Fill::vertical(kSkyHalf, sky(row.top), -kSkyHalf, sky(row.bot)));
  // The orb's light behind the ship, as on the hub.
  c.fill(square, Fill::radial({0, 0}, 0.9f, content::withAlpha(content::rgb(0x6fb8ff), 0.35f),
                              content::withAlpha(content::rgb(0x6fb8ff), 0.0f)));
  c.stroke(square, c.line(2.0f), content::withAlpha(content::lighten(sky(row.top), 0.5f), 0.6f),
           content::Blend::Atop);
  return c.image();
}

}  // namespace

platform::Image appIcon(int px) {
  platform::Image out = paintSky(px);
  // Even margins on both sides keep the ship on the pixel grid of the picture.
  const int margin = int(std::lround(px * (1.0f - kSkyHalf * kShipShare) * 0.5f));
  const int shipPx = px - 2 * margin;
  const platform::Image ship = content::heroSkinPicture(kIconSkin, shipPx);
  for (int y = 0; y < shipPx; ++y)
    for (int x = 0; x < shipPx; ++x)
      out.blend(margin + x, margin + y, platform::Image::unpack(ship.at(x, y)));
  return out;
}

}  // namespace nimbrel
