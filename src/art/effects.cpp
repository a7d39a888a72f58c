/*
 * Paints the coin, explosion, debris, marker and burst sprites from code, with no image files.
 * Apart from whiteSquare, each public function starts a fresh square canvas, lays shapes on it
 * back to front, so call order is layer order, and turns it into a named sprite at a common pixel
 * density. The explosion runs four layer painters over one time value going from 0 to 1. The
 * random layers reseed their own dice on each call, so a frame depends on nothing but its time.
 */
#include "art/effects.h"

#include <cmath>
#include <string>

#include "art/canvas.h"
#include "art/random.h"
#include "art/style.h"

namespace nimbrel::content {

namespace {

constexpr float kPi = 3.14159265f;
// Pixels per world unit, so a canvas size fixes the sprite's world size: 64 px gives 0.4 units and
// 192 px gives 1.2. Changing it rescales nearly every sprite here.
constexpr float kPpu = 160.0f;
const Color kWhite{1, 1, 1, 1};

// Canvas units run from -1 to 1 across the picture.
Canvas square(int px) {
  // The third argument is pixels per canvas unit. Half the side, 32 for a 64 px canvas, makes the
  // picture exactly two units wide.
  return Canvas(px, px, float(px) * 0.5f);
}

// Layers a soft glow, a long thin four-pointed star and a half-size star turned 45 degrees, whose
// points fall between the long ones. Everything scales with r, so one call serves both large and
// small sparkles.
void twinkle(Canvas& c, Point at, float r, const Color& color) {
  c.glow(circle(at, r * 0.15f), r * 0.9f, withAlpha(color, 0.55f));
  c.fill(star(at, 4, r, r * 0.18f), lighten(color, 0.6f));
  c.fill(star(at, 4, r * 0.5f, r * 0.1f, kPi / 4), withAlpha(lighten(color, 0.8f), 0.8f));
}

// Builds count thin triangles, each with its base at the inner radius and its tip at the outer
// one, spaced evenly from turn. With count 12 they stand 30 degrees apart. They are united into
// one shape so that a translucent or additive fill covers overlapping bases once, not once per
// ray.
Shape rays(int count, float inner, float outer, float halfAngle, float turn) {
  std::vector<Shape> all;
  for (int i = 0; i < count; ++i) {
    float a = turn + float(i) * 2 * kPi / float(count);
    all.push_back(polygon({Point::polar(a - halfAngle, inner), Point::polar(a, outer),
                           Point::polar(a + halfAngle, inner)}));
  }
  return unite(all);
}

}  // namespace

platform::SpritePtr coinSprite() {
  Canvas c = square(64);
  Shape rim = circle({0, 0}, 0.88f);
  underlay(c, rim, c.px(2.0f));
  body(c, rim, rgb(0xe0951a));
  Shape face = circle({0, 0}, 0.66f);
  c.fill(face, Fill::vertical(0.66f, rgb(0xffe27a), -0.66f, rgb(0xf0a820)));
  c.stroke(face, c.px(1.5f), withAlpha(rgb(0x9a5a00), 0.8f));
  Shape mark = star({0, -0.02f}, 5, 0.42f, 0.19f);
  body(c, mark, rgb(0xffc43a), 0.6f);
  // Atop keeps the shine on pixels already painted, so it cannot spill past the coin.
  c.fill(ellipse({-0.3f, 0.38f}, 0.22f, 0.12f), Color{1, 1, 1, 0.55f}, Blend::Atop);
  twinkle(c, {0.46f, 0.5f}, 0.3f, rgb(0xfff2b0));
  return c.sprite("coin", kPpu);
}

namespace {

void blast(Canvas& c, float t) {
  // The square root makes the ball grow quickly at first and then slow down: the radius is 0.3 at
  // t = 0, already 0.5 at t = 0.25, and 0.7 at t = 1.
  float r = 0.3f + 0.4f * std::sqrt(t);
  float fade = 1.0f - t * t;
  Color core = mix(kWhite, rgb(0xffd040), std::min(1.0f, t * 2.0f));
  Color edge = mix(rgb(0xff7a1a), rgb(0x802010), t);
  // The fixed seed gives each frame the same run of draws, so the blobs keep their arrangement and
  // simply swell with r. An extra draw in the loop would change the shape of the whole explosion.
  Dice dice(5);
  std::vector<Shape> blobs{circle({0, 0}, r * 0.8f)};
  for (int i = 0; i < 7; ++i) {
    // The farthest blob centre (0.45 r) plus the largest blob radius (0.55 r) comes to r, so the
    // ball stays inside the radial gradient of radius r used to fill it.
    Point at = Point::polar(dice.range(0, 2 * kPi), r * dice.range(0.25f, 0.45f));
    blobs.push_back(circle(at, r * dice.range(0.4f, 0.55f)));
  }
  // The second argument matches the reach of the glow below; change the two together.
  Shape ball = c.bake(unite(blobs), 0.16f);
  c.glow(ball, 0.16f, withAlpha(rgb(0xff9a30), 0.6f * fade));
  c.fill(ball, Fill::radial({0, 0}, r, withAlpha(core, fade), withAlpha(edge, 0.85f * fade)));
  // Positive while t is below 1/3, which is frames 0 to 2. At frame 2, t = 2/7 leaves a flash of
  // about 0.14.
  float flash = std::max(0.0f, 1.0f - t * 3.0f);  // the first frames are white hot
  if (flash > 0.0f) c.glow(circle({0, 0}, r * 0.5f), r * 0.6f, withAlpha(kWhite, flash));
}

void shock(Canvas& c, float t) {
  float r = 0.3f + 0.52f * t;
  // Reaches zero at t = 1, so the wave has vanished by the last frame, when its radius is 0.82.
  float a = std::pow(1.0f - t, 1.5f);
  c.glow(ring({0, 0}, r, 0.02f + 0.03f * t), 0.07f, withAlpha(rgb(0xffc070), 0.7f * a));
}

void embers(Canvas& c, float t) {
  Dice dice(9);
  for (int i = 0; i < 10; ++i) {
    // Each ember owns a 36 degree slot and strays at most 0.3 of it either way, so neighbours stay
    // at least 14.4 degrees apart. Reseeding per frame keeps its direction and speed steady as it
    // flies outward.
    float a = (float(i) + dice.range(-0.3f, 0.3f)) * 2 * kPi / 10.0f;
    float from = 0.2f + dice.range(0.5f, 0.65f) * t;
    float len = 0.06f + 0.1f * (1.0f - t);
    Shape s = segment(Point::polar(a, from), Point::polar(a, from + len),
                      c.px(3.0f) * (1.0f - t) + c.px(1.0f));
    c.fill(s, withAlpha(mix(rgb(0xfff0a0), rgb(0xff6020), t), 1.0f - t), Blend::Add);
  }
}

// Smoke thickens as the fire dies and is all that is left in the last frame.
void fumes(Canvas& c, float t) {
  if (t < 0.3f) return;
  // The first factor ramps up until t = 0.6 and the second slowly thins the smoke. Frame 3 gets
  // about 0.26, frame 4 about 0.48 and frame 7 ends at 0.27, so the last frame is not empty.
  float a = std::min(0.6f, (t - 0.3f) * 2.0f) * (1.45f - t);
  Dice dice(13);
  for (int i = 0; i < 5; ++i) {
    Point at = Point::polar(dice.range(0, 2 * kPi), 0.2f + 0.3f * t);
    float r = 0.14f + 0.14f * t;
    c.glow(circle(at, r * 0.5f), r * 0.5f, Color{0.34f, 0.3f, 0.34f, a}, Blend::Over);
  }
}

}  // namespace

std::vector<platform::SpritePtr> explosionFrames() {
  std::vector<platform::SpritePtr> out;
  for (int i = 0; i < 8; ++i) {
    // Dividing by 7, not 8, makes the last frame land exactly on t = 1, where the fire, shock wave
    // and embers have faded to zero.
    float t = float(i) / 7.0f;
    Canvas c = square(160);
    // The wave goes behind the fireball, smoke covers the fire, and the embers are added last so
    // that smoke does not dim them.
    shock(c, t);
    blast(c, t);
    fumes(c, t);
    embers(c, t);
    out.push_back(c.sprite("explosion_" + std::to_string(i), kPpu));
  }
  return out;
}

platform::SpritePtr fireballSprite() {
  Canvas c = square(80);
  c.glow(circle({0, 0}, 0.3f), 0.6f, withAlpha(rgb(0xff8a20), 0.7f));
  // The gradient ends at zero alpha exactly on the circle's edge, so the disc shows no hard
  // outline.
  c.fill(circle({0, 0}, 0.5f), Fill::radial({0, 0}, 0.5f, kWhite, withAlpha(rgb(0xffb030), 0.0f)));
  return c.sprite("fireball", kPpu);
}

std::vector<platform::SpritePtr> debrisSprites() {
  const std::vector<std::vector<Point>> shards{
      {{-0.7f, 0.5f}, {0.8f, 0.2f}, {-0.2f, -0.7f}},
      {{-0.6f, 0.6f}, {0.5f, 0.7f}, {0.7f, -0.4f}, {-0.3f, -0.7f}},
      {{-0.8f, 0.0f}, {0.1f, 0.7f}, {0.8f, 0.1f}, {0.0f, -0.5f}},
      {{-0.5f, 0.8f}, {0.3f, 0.3f}, {0.6f, -0.8f}, {-0.6f, -0.2f}},
  };
  std::vector<platform::SpritePtr> out;
  for (size_t i = 0; i < shards.size(); ++i) {
    Canvas c = square(32);
    body(c, polygon(shards[i]), rgb(0xc8ccd8));
    out.push_back(c.sprite("debris_" + std::to_string(i), kPpu));
  }
  return out;
}

platform::SpritePtr sparkSprite() {
  Canvas c = square(32);
  twinkle(c, {0, 0}, 0.9f, rgb(0xfff0a0));
  return c.sprite("spark", kPpu);
}

platform::SpritePtr particleDot() {
  Canvas c = square(32);
  // The circle has no radius, so the whole dot is falloff from the centre, ending just inside the
  // picture's border.
  c.glow(circle({0, 0}, 0.0f), 0.95f, kWhite, Blend::Over);
  return c.sprite("particle_dot", kPpu);
}

platform::SpritePtr smokePuff() {
  Canvas c = square(64);
  Shape cloud =
      unite({circle({0, 0.05f}, 0.3f), circle({-0.3f, -0.1f}, 0.22f), circle({0.3f, -0.08f}, 0.24f),
             circle({0.08f, 0.3f}, 0.2f), circle({-0.15f, -0.3f}, 0.2f)});
  c.glow(cloud, 0.34f, {0.86f, 0.86f, 0.9f, 0.8f}, Blend::Over);
  // Lightens the upper part of the puff. The gradient runs from 0.5 to -0.5 because the top and
  // bottom circles reach exactly those heights.
  c.fill(cloud, Fill::vertical(0.5f, {1, 1, 1, 0.35f}, -0.5f, {0.7f, 0.7f, 0.75f, 0.0f}),
         Blend::Atop);
  return c.sprite("smoke_puff", kPpu);
}

platform::SpritePtr spawnMarker() {
  Canvas c = square(160);
  Color red = rgb(0xff3b2f), orange = rgb(0xff9a2e);
  Shape outer = ring({0, 0}, 0.72f, 0.06f);
  c.glow(outer, 0.12f, withAlpha(red, 0.55f));
  c.fill(outer, red);
  for (int i = 0; i < 8; ++i) {
    float a = float(i) * kPi / 4;
    // Even ticks lie on the axes and start inside the ring at 0.72, so they cross it; odd ticks
    // lie on the diagonals and start beyond that radius.
    float from = i % 2 == 0 ? 0.55f : 0.78f;
    c.fill(segment(Point::polar(a, from), Point::polar(a, 0.9f), i % 2 == 0 ? 0.07f : 0.045f), red);
  }
  for (int i = 0; i < 6; ++i) {
    // Arcs start every 1.05 radians and span 0.6, which leaves gaps of about 0.45.
    float a = float(i) * kPi / 3 + 0.25f;
    c.fill(arc({0, 0}, 0.46f, 0.04f, a, a + 0.6f), orange);
  }
  Shape sign = rounded(regularPolygon({0, 0.02f}, 3, 0.22f), 0.04f);
  c.fill(sign, orange);
  c.fill(segment({0, 0.1f}, {0, -0.01f}, 0.055f), rgb(0x3a0808));
  c.fill(circle({0, -0.09f}, 0.032f), rgb(0x3a0808));
  return c.sprite("spawn_marker", kPpu);
}

platform::SpritePtr bonusMarker() {
  Canvas c = square(160);
  Color gold = rgb(0xffc83a);
  Shape halo = ring({0, 0}, 0.7f, 0.05f);
  c.glow(halo, 0.14f, withAlpha(gold, 0.6f));
  c.fill(halo, Fill::vertical(0.7f, rgb(0xfff0a0), -0.7f, rgb(0xe09a1a)));
  for (int i = 0; i < 12; ++i) {
    float a = float(i) * kPi / 6 + 0.1f;
    c.fill(arc({0, 0}, 0.86f, 0.03f, a, a + 0.3f), withAlpha(gold, 0.8f));
  }
  for (int i = 0; i < 6; ++i) {
    // Starts at the top and uses the halo's own radius of 0.7, so the stars sit on the ring.
    Point at = Point::polar(float(i) * kPi / 3 + kPi / 2, 0.7f);
    Shape s = star(at, 5, 0.13f, 0.055f);
    c.glow(s, 0.05f, withAlpha(rgb(0xfff2a0), 0.7f));
    body(c, s, rgb(0xffd84a), 0.9f);
  }
  return c.sprite("bonus_marker", kPpu);
}

platform::SpritePtr laserImpact() {
  Canvas c = square(64);
  c.glow(circle({0, 0}, 0.05f), 0.85f, {1, 0.97f, 0.9f, 0.7f});
  c.fill(star({0, 0}, 4, 0.95f, 0.09f), Fill::radial({0, 0}, 0.95f, kWhite, {1, 1, 1, 0}),
         Blend::Add);
  // The shorter star is turned 45 degrees to fill the gaps between the long points.
  c.fill(star({0, 0}, 4, 0.55f, 0.07f, kPi / 4), Fill::radial({0, 0}, 0.55f, kWhite, {1, 1, 1, 0}),
         Blend::Add);
  c.fill(circle({0, 0}, 0.2f), Fill::radial({0, 0}, 0.2f, kWhite, {1, 1, 0.9f, 0.8f}));
  return c.sprite("laser_impact", kPpu);
}

platform::SpritePtr upgradeFlashRing() {
  Canvas c = square(192);
  Shape band = ring({0, 0}, 0.78f, 0.05f);
  c.fill(circle({0, 0}, 0.78f), Fill::radial({0, 0}, 0.78f, {1, 1, 1, 0}, {1, 1, 1, 0.22f}));
  c.glow(band, 0.14f, {1, 1, 1, 0.6f});
  c.fill(band, kWhite);
  return c.sprite("upgrade_flash_ring", kPpu);
}

platform::SpritePtr colourUpgradeBurst() {
  Canvas c = square(192);
  for (int i = 0; i < 16; ++i) {
    float a = float(i) * 2 * kPi / 16;
    // The hue stops at 15/16, since a full turn would bring back the red of the first ray.
    Color hue = hsv(float(i) / 16.0f, 0.8f, 1.0f);
    Shape ray = polygon(
        {Point::polar(a - 0.09f, 0.2f), Point::polar(a, 0.9f), Point::polar(a + 0.09f, 0.2f)});
    c.glow(ray, 0.05f, withAlpha(hue, 0.5f));
    c.fill(ray, Fill::radial({0, 0}, 0.9f, lighten(hue, 0.5f), withAlpha(hue, 0.2f)), Blend::Add);
    // Rays are pi/8 apart, so adding pi/16 puts each dot midway between two of them.
    Point dot = Point::polar(a + kPi / 16, 0.62f);
    c.fill(circle(dot, 0.035f), lighten(hue, 0.3f));
  }
  c.glow(circle({0, 0}, 0.12f), 0.22f, {1, 1, 1, 0.8f});
  return c.sprite("colour_upgrade_burst", kPpu);
}

platform::SpritePtr formUpgradeBurst() {
  Canvas c = square(192);
  Color gold = rgb(0xffc83a);
  Shape longRays = c.bake(rays(12, 0.18f, 0.92f, 0.07f, kPi / 2), 0.06f);
  c.glow(longRays, 0.06f, withAlpha(gold, 0.5f));
  c.fill(longRays, Fill::radial({0, 0}, 0.92f, rgb(0xfff4c0), withAlpha(gold, 0.3f)), Blend::Add);
  // The extra pi/12 is half the 30 degree spacing, so the short rays show between the long ones.
  c.fill(rays(12, 0.16f, 0.6f, 0.06f, kPi / 2 + kPi / 12),
         Fill::radial({0, 0}, 0.6f, kWhite, {1, 1, 1, 0.1f}), Blend::Add);
  c.glow(ring({0, 0}, 0.5f, 0.02f), 0.06f, withAlpha(gold, 0.7f));
  Shape core = star({0, 0}, 8, 0.3f, 0.16f);
  c.glow(core, 0.1f, withAlpha(rgb(0xfff0a0), 0.8f));
  c.fill(core, Fill::radial({0, 0}, 0.3f, kWhite, gold));
  twinkle(c, {0.62f, 0.55f}, 0.16f, rgb(0xfff0a0));
  twinkle(c, {-0.6f, -0.6f}, 0.12f, rgb(0xfff0a0));
  return c.sprite("form_upgrade_burst", kPpu);
}

platform::SpritePtr cardSparkle() {
  Canvas c = square(64);
  twinkle(c, {-0.08f, -0.05f}, 0.8f, rgb(0xfff4c0));
  twinkle(c, {0.58f, 0.58f}, 0.3f, rgb(0xfff4c0));
  twinkle(c, {-0.62f, 0.55f}, 0.22f, rgb(0xfff4c0));
  return c.sprite("card_sparkle", kPpu);
}

platform::SpritePtr orbSprite() {
  Canvas c = square(80);
  c.glow(circle({0, 0}, 0.3f), 0.65f, {1, 1, 1, 0.6f});
  Shape core = circle({0, 0}, 0.4f);
  c.fill(core, Fill::radial({-0.1f, 0.12f}, 0.5f, kWhite, {0.82f, 0.86f, 0.95f, 1}));
  c.stroke(core, c.px(1.2f), Color{1, 1, 1, 0.9f});
  c.fill(ellipse({-0.14f, 0.18f}, 0.12f, 0.08f), Color{1, 1, 1, 0.9f});
  return c.sprite("orb", kPpu);
}

platform::SpritePtr whiteSquare() {
  // Eight pixels at 8 pixels per unit give one world unit; using kPpu here would shrink the square
  // to 0.05.
  return platform::Sprite::make("white_square", platform::Image(8, 8, 0xffffffffu), 8.0f);
}

}  // namespace nimbrel::content
