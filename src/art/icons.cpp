/*
 * Paints the interface pictures in code, each on a fresh square canvas that ends up as a named
 * sprite. Small helpers build shapes as pure geometry, and painting helpers give a shape its
 * shadow, fill and outline, so icons with the same treatment look alike. Paint goes on from back
 * to front, which makes the order of calls part of each design. The functions share no state
 * beyond constants, so one icon can change without touching another.
 */
#include "art/icons.h"

#include <string>

#include "art/canvas.h"
#include "art/style.h"

namespace nimbrel::content {

namespace {

constexpr float kPi = 3.14159265f;
const Color kInk = rgb(0x2a2050);

// The origin is the centre and y points up, with 64 pixels to a unit, so drawings have from -1 to
// 1 on both axes.
Canvas iconCanvas() {
  return Canvas(kIconPx, kIconPx, kIconPx * 0.5f);
}

// Drawing uses 64 pixels per unit but the sprite is declared at 128, so a shape 2 units wide here
// shows as 1 unit wide on screen.
platform::SpritePtr finish(const Canvas& c, const std::string& name) {
  return c.sprite("icon_" + name, kIconPixelsPerUnit);
}

// The offset of 0.06 drops the shadow by about 4 pixels. Call it before filling the shape, or it
// darkens the shape itself.
void shadow(Canvas& c, const Shape& s) {
  c.glow(moved(s, {0.0f, -0.06f}), 0.09f, {0.04f, 0.02f, 0.12f, 0.5f}, Blend::Over);
}

// The gradient runs between the shape's own bounds, so a low glyph gets the same full range from
// white to grey as a tall one.
void glyph(Canvas& c, const Shape& shape) {
  Shape s = c.bake(shape, 0.18f, c.px(6.0f));
  shadow(c, s);
  c.fill(s, Fill::vertical(s.bounds.y1, Color{1, 1, 1, 1}, s.bounds.y0, rgb(0xd4d8ee)));
  c.bevel(s, c.px(3.0f), {1, 1, 1, 0.6f}, {0.3f, 0.32f, 0.5f, 0.35f});
  c.stroke(s, c.px(1.5f), withAlpha(kInk, 0.5f));
}

// The outline is derived from the base colour, so a new colour needs no matching ink.
void colouredGlyph(Canvas& c, const Shape& shape, const Color& base) {
  Shape s = c.bake(shape, 0.18f, c.px(6.0f));
  shadow(c, s);
  body(c, s, base);
  c.stroke(s, c.px(1.5f), withAlpha(darken(base, 0.6f), 0.6f));
}

void offSlash(Canvas& c) {
  Point a{-0.72f, 0.72f}, b{0.72f, -0.72f};
  c.fill(segment(a, b, 0.3f), Color{0, 0, 0, 1}, Blend::Erase);
  Shape slash = segment(a, b, 0.15f);
  shadow(c, slash);
  body(c, slash, rgb(0xff4448), 0.7f);
}

Shape bolt() {
  return polygon({{0.12f, 0.86f},
                  {0.54f, 0.86f},
                  {0.18f, 0.16f},
                  {0.5f, 0.16f},
                  {-0.24f, -0.86f},
                  {-0.02f, -0.1f},
                  {-0.38f, -0.1f}});
}

// Teeth reach from 0.44 to 0.8 out from the centre, so their feet sit inside the 0.52 disc and
// leave no gap. The hub hole is cut last, after the union.
Shape gear() {
  std::vector<Shape> parts{circle({0, 0}, 0.52f)};
  for (int i = 0; i < 8; ++i) {
    parts.push_back(rotated(roundedRect({0, 0.62f}, {0.14f, 0.18f}, 0.05f), float(i) * kPi / 4));
  }
  return subtract(unite(parts), circle({0, 0}, 0.24f));
}

// The beam's ends at -0.29 and 0.65 match the outer edges of the stems, which are 0.1 wide around
// -0.24 and 0.6. Move a stem and the beam must follow.
Shape musicNote() {
  std::vector<Shape> parts{
      rotated(ellipse({-0.4f, -0.5f}, 0.22f, 0.16f), 0.4f, {-0.4f, -0.5f}),
      rotated(ellipse({0.44f, -0.36f}, 0.22f, 0.16f), 0.4f, {0.44f, -0.36f}),
      segment({-0.24f, -0.46f}, {-0.24f, 0.56f}, 0.1f),
      segment({0.6f, -0.32f}, {0.6f, 0.7f}, 0.1f),
      polygon({{-0.29f, 0.46f}, {0.65f, 0.62f}, {0.65f, 0.84f}, {-0.29f, 0.68f}}),
  };
  return unite(parts);
}

Shape speaker() {
  return unite(
      roundedRect({-0.52f, 0}, {0.16f, 0.22f}, 0.05f),
      rounded(polygon({{-0.44f, 0.2f}, {0.02f, 0.58f}, {0.02f, -0.58f}, {-0.44f, -0.2f}}), 0.04f));
}

// The screen is a real hole. Raising it by 0.04 leaves 0.14 of frame above and 0.22 below.
Shape phone() {
  return subtract(roundedRect({0, 0}, {0.3f, 0.58f}, 0.1f),
                  roundedRect({0, 0.04f}, {0.2f, 0.4f}, 0.03f));
}

// The side factor mirrors one zigzag. Its inner points at 0.48 stay clear of the phone's edge at
// 0.3.
Shape buzz() {
  std::vector<Shape> parts;
  for (float side : {-1.0f, 1.0f}) {
    parts.push_back(polyline({{side * 0.48f, 0.36f},
                              {side * 0.6f, 0.18f},
                              {side * 0.48f, 0.0f},
                              {side * 0.6f, -0.18f},
                              {side * 0.48f, -0.36f}},
                             0.07f));
  }
  return unite(parts);
}

}  // namespace

platform::SpritePtr energyIcon() {
  Canvas c = iconCanvas();
  c.glow(bolt(), 0.14f, withAlpha(rgb(0xffe040), 0.45f));
  colouredGlyph(c, bolt(), rgb(0xffd83a));
  return finish(c, "energy");
}

platform::SpritePtr coinIcon() {
  Canvas c = iconCanvas();
  Shape rim = circle({0, 0}, 0.82f);
  shadow(c, rim);
  body(c, rim, rgb(0xe0951a));
  Shape face = circle({0, 0}, 0.62f);
  c.fill(face, Fill::vertical(0.62f, rgb(0xffe27a), -0.62f, rgb(0xf0a820)));
  c.stroke(face, c.px(2.0f), withAlpha(rgb(0x9a5a00), 0.8f));
  body(c, star({0, -0.02f}, 5, 0.4f, 0.18f), rgb(0xffc43a), 0.6f);
  c.fill(ellipse({-0.28f, 0.36f}, 0.2f, 0.11f), Color{1, 1, 1, 0.5f}, Blend::Atop);
  return finish(c, "coin");
}

platform::SpritePtr gearIcon() {
  Canvas c = iconCanvas();
  glyph(c, gear());
  return finish(c, "gear");
}

platform::SpritePtr pauseIcon() {
  Canvas c = iconCanvas();
  glyph(c, mirrorX(roundedRect({0.26f, 0}, {0.14f, 0.56f}, 0.07f)));
  return finish(c, "pause");
}

platform::SpritePtr boostIcon() {
  Canvas c = iconCanvas();
  Shape upper = polyline({{-0.5f, 0.12f}, {0, 0.62f}, {0.5f, 0.12f}}, 0.22f);
  Shape lower = polyline({{-0.5f, -0.4f}, {0, 0.1f}, {0.5f, -0.4f}}, 0.22f);
  // United, the two chevrons share one gradient, running from the top of the upper to the bottom
  // of the lower.
  glyph(c, unite(upper, lower));
  return finish(c, "boost");
}

platform::SpritePtr playIcon() {
  Canvas c = iconCanvas();
  glyph(c, rounded(polygon({{-0.36f, 0.6f}, {0.62f, 0}, {-0.36f, -0.6f}}), 0.08f));
  return finish(c, "play");
}

platform::SpritePtr upgradeIcon() {
  Canvas c = iconCanvas();
  Shape badge = circle({0, 0}, 0.84f);
  c.glow(badge, 0.1f, withAlpha(rgb(0x60ff90), 0.4f));
  colouredGlyph(c, badge, rgb(0x2fbf5a));
  // The shaft's top at 0.16 runs into the head, whose base is at 0.06, so no seam shows.
  Shape arrow = unite(rounded(polygon({{0, 0.6f}, {0.48f, 0.06f}, {-0.48f, 0.06f}}), 0.05f),
                      roundedRect({0, -0.2f}, {0.17f, 0.36f}, 0.04f));
  glyph(c, arrow);
  return finish(c, "upgrade");
}

platform::SpritePtr closeIcon() {
  Canvas c = iconCanvas();
  glyph(c, unite(segment({-0.5f, 0.5f}, {0.5f, -0.5f}, 0.24f),
                 segment({-0.5f, -0.5f}, {0.5f, 0.5f}, 0.24f)));
  return finish(c, "close");
}

platform::SpritePtr musicIcon(bool on) {
  Canvas c = iconCanvas();
  glyph(c, musicNote());
  if (!on) offSlash(c);
  return finish(c, on ? "music_on" : "music_off");
}

platform::SpritePtr soundIcon(bool on) {
  Canvas c = iconCanvas();
  Shape s = speaker();
  // The waves join the speaker before painting, so they share its gradient and outline. The off
  // look leaves them out to make room for the slash.
  if (on)
    s = unite(
        {s, arc({0.06f, 0}, 0.3f, 0.1f, -0.8f, 0.8f), arc({0.06f, 0}, 0.56f, 0.1f, -0.85f, 0.85f)});
  glyph(c, s);
  if (!on) offSlash(c);
  return finish(c, on ? "sound_on" : "sound_off");
}

platform::SpritePtr vibrationIcon(bool on) {
  Canvas c = iconCanvas();
  glyph(c, on ? unite(phone(), buzz()) : phone());
  if (!on) offSlash(c);
  return finish(c, on ? "vibration_on" : "vibration_off");
}

platform::SpritePtr starIcon() {
  Canvas c = iconCanvas();
  Shape s = rounded(star({0, -0.04f}, 5, 0.86f, 0.4f), 0.05f);
  c.glow(s, 0.1f, withAlpha(rgb(0xffe060), 0.4f));
  colouredGlyph(c, s, rgb(0xffc83a));
  c.fill(ellipse({-0.2f, 0.22f}, 0.16f, 0.1f), Color{1, 1, 1, 0.45f}, Blend::Atop);
  return finish(c, "star");
}

platform::SpritePtr mailIcon() {
  Canvas c = iconCanvas();
  glyph(c, roundedRect({0, 0}, {0.78f, 0.52f}, 0.1f));
  Color line = withAlpha(rgb(0x6a6a9a), 0.9f);
  // Atop blending keeps the fold lines to pixels already painted, so the envelope's silhouette
  // stays as it was.
  c.fill(polyline({{-0.66f, 0.4f}, {0, -0.08f}, {0.66f, 0.4f}}, c.px(5.0f)), line, Blend::Atop);
  c.fill(polyline({{-0.66f, -0.4f}, {-0.2f, 0.02f}}, c.px(3.0f)), line, Blend::Atop);
  c.fill(polyline({{0.66f, -0.4f}, {0.2f, 0.02f}}, c.px(3.0f)), line, Blend::Atop);
  return finish(c, "mail");
}

namespace {

// Each part carries its own ink line, so where parts overlap, the one painted later hides the line
// beneath and reads as nearer.
void glovePart(Canvas& c, const Shape& s) {
  Shape b = c.bake(s, c.px(3.0f), c.px(6.0f));
  c.fill(b, Fill::vertical(b.bounds.y1, Color{1, 1, 1, 1}, b.bounds.y0, rgb(0xdadef0)));
  c.shadeEdge(b, c.px(5.0f), withAlpha(rgb(0x9aa0c8), 0.5f));
  c.stroke(b, c.px(2.6f), kInk);
}

}  // namespace

platform::SpritePtr handPointer() {
  Canvas c = iconCanvas();
  // Scaling is about the centre and moves the fingertip: (0.34 + 0.46) x 0.88 = 0.704 units up, or
  // 64 - 45 = 19 pixels from the top. Change the finger or this factor and kHandTipX and kHandTipY
  // must change too.
  auto fit = [](Shape s) { return scaled(std::move(s), 0.88f); };
  Shape finger = fit(roundedRect({-0.12f, 0.34f}, {0.13f, 0.46f}, 0.13f));
  Shape palm = fit(roundedRect({0.08f, -0.36f}, {0.42f, 0.38f}, 0.18f));
  Shape thumb = fit(segment({-0.24f, -0.36f}, {-0.52f, -0.02f}, 0.24f));
  std::vector<Shape> knuckles{fit(roundedRect({0.15f, 0.0f}, {0.1f, 0.14f}, 0.1f)),
                              fit(roundedRect({0.33f, -0.03f}, {0.1f, 0.13f}, 0.1f)),
                              fit(roundedRect({0.48f, -0.1f}, {0.08f, 0.12f}, 0.08f))};
  Shape cuff = fit(roundedRect({0.08f, -0.82f}, {0.38f, 0.1f}, 0.04f));
  // One shadow for the joined outline, laid first, keeps the parts from casting shadows on each
  // other.
  shadow(c, unite({finger, palm, thumb, cuff}));
  glovePart(c, palm);
  // Reverse order paints the outermost knuckle first, so each one nearer the finger overlaps its
  // neighbour.
  for (auto it = knuckles.rbegin(); it != knuckles.rend(); ++it) glovePart(c, *it);
  glovePart(c, thumb);
  glovePart(c, finger);
  body(c, cuff, rgb(0x7ab8ff), 0.8f);
  c.stroke(cuff, c.px(2.2f), kInk);
  return finish(c, "hand");
}

}  // namespace nimbrel::content
