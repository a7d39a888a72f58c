/*
 * Paints the pictures of the hero's and the enemies' shots. Each picture gets a canvas of its own
 * at 12 pixels per unit, and the painters lay glow, body and highlight over one another, so the
 * order of their calls is the stacking order. Tails begin at zero opacity on the left because the
 * shots fly towards +x.
 */
#include "art/bullets.h"

#include <algorithm>
#include <array>
#include <string>

#include "art/canvas.h"

namespace nimbrel::content {

namespace {

constexpr float kPpu = 160.0f;
const Color kWhite{1, 1, 1, 1};

platform::Image bolt(const Color& hue) {
  Canvas c(64, 24, 12.0f);  // x runs -2.67 to 2.67, y -1 to 1
  Shape trail = segment({-1.9f, 0}, {1.7f, 0}, 0.5f);
  c.glow(trail, 0.55f, withAlpha(hue, 0.55f));
  Shape body = ellipse({0.15f, 0}, 2.0f, 0.48f);
  c.fill(body, Fill::linear({-2.0f, 0}, withAlpha(hue, 0.0f), {0.8f, 0}, hue));
  c.fill(ellipse({0.6f, 0}, 1.5f, 0.22f),
         Fill::linear({-1.0f, 0}, withAlpha(kWhite, 0.0f), {1.4f, 0}, kWhite));
  // Painted last, so the light adds to the white core instead of being covered by it.
  c.glow(circle({1.7f, 0}, 0.12f), 0.35f, withAlpha(lighten(hue, 0.7f), 0.9f));
  return c.image();
}

void slug(Canvas& c) {
  Color hue = rgb(0xff6a1a);
  Shape tail = polygon({{-2.2f, 0}, {0.9f, 0.62f}, {0.9f, -0.62f}});
  c.glow(circle({1.0f, 0}, 0.5f), 0.5f, withAlpha(hue, 0.6f));
  // The blunt end stays hidden: its corners at (0.9, 0.62) lie 0.63 from the head's centre, inside
  // the radius of 0.66.
  c.fill(tail, Fill::linear({-2.2f, 0}, withAlpha(hue, 0.0f), {0.9f, 0}, withAlpha(hue, 0.9f)));
  Shape head = circle({1.0f, 0}, 0.66f);
  c.fill(head, Fill::radial({1.15f, 0.1f}, 0.66f, rgb(0xfff0a0), hue));
  c.stroke(head, c.px(1.2f), withAlpha(rgb(0xffd080), 0.9f));
}

void orb(Canvas& c) {
  Color hue = rgb(0xff36d0);
  Shape core = ellipse({0.4f, 0}, 0.9f, 0.72f);
  c.fill(ellipse({-0.9f, 0}, 1.4f, 0.35f),
         Fill::linear({-2.3f, 0}, withAlpha(hue, 0.0f), {0.4f, 0}, withAlpha(hue, 0.7f)));
  c.glow(core, 0.35f, withAlpha(hue, 0.6f));
  c.fill(core, Fill::radial({0.5f, 0.1f}, 0.9f, kWhite, hue));
  c.stroke(ellipse({0.4f, 0}, 1.15f, 0.88f), c.px(1.5f), withAlpha(rgb(0xffa0f0), 0.9f));
}

void dart(Canvas& c) {
  Color hue = rgb(0xff2a48);
  Shape head = polygon({{2.1f, 0}, {-0.4f, 0.8f}, {0.1f, 0}, {-0.4f, -0.8f}});
  Shape shaft = segment({-2.0f, 0}, {0.6f, 0}, 0.32f);
  // One glow around the union; two added glows would be brighter where shaft and head overlap.
  c.glow(unite(head, shaft), 0.32f, withAlpha(hue, 0.55f));
  c.fill(shaft, Fill::linear({-2.0f, 0}, withAlpha(hue, 0.0f), {0.4f, 0}, hue));
  c.fill(head, Fill::linear({-0.4f, 0}, hue, {2.1f, 0}, rgb(0xffc0c0)));
  c.stroke(head, c.px(1.1f), withAlpha(rgb(0xffa0a8), 0.9f));
}

}  // namespace

// Names and order must match heroBulletNames in art.cpp, or the kept entry is rejected and the
// bolts are painted again.
std::vector<platform::SpritePtr> bulletSprites() {
  const std::array<Color, kHeroBulletColours> hues{rgb(0x30e0ff), rgb(0x8cff40), rgb(0xffd030),
                                                   rgb(0xa070ff), rgb(0xf4f8ff)};
  std::vector<platform::SpritePtr> out;
  for (size_t i = 0; i < hues.size(); ++i) {
    out.push_back(platform::Sprite::make("hero_bullet_" + std::to_string(i), bolt(hues[i]), kPpu));
  }
  return out;
}

platform::SpritePtr enemyBulletSprite(int bulletType) {
  // Out of range types take the nearest painter and its name: 0 becomes 1, and 7 becomes 3.
  int type = std::clamp(bulletType, 1, 3);
  Canvas c(64, 32, 12.0f);  // x runs -2.67 to 2.67, y -1.33 to 1.33
  if (type == 1) slug(c);
  if (type == 2) orb(c);
  if (type == 3) dart(c);
  return c.sprite("enemy_bullet_" + std::to_string(type), kPpu);
}

}  // namespace nimbrel::content
