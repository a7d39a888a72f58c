/*
 * Draws panel and bar faces on a canvas measured in pixels, centred on the origin with y up, and
 * returns them as named sprites. The graded body goes down first, then the highlight, and the
 * border is filled last, over both.
 */
#include "art/panels.h"

#include <algorithm>

#include "art/canvas.h"

namespace nimbrel::content {

std::string panelName(int w, int h) {
  return "panel_" + std::to_string(w) + "x" + std::to_string(h);
}

platform::SpritePtr roundedPanel(int w, int h, int radius, platform::Color fill,
                                 platform::Color border, int borderPx, float pixelsPerUnit) {
  w = std::max(w, 2);
  h = std::max(h, 2);
  // Half the shorter side is the largest corner that fits, so an oversized radius gives a pill
  // shape.
  float r = std::clamp(float(radius), 0.0f, float(std::min(w, h)) * 0.5f);
  Canvas c(w, h, 1.0f);  // one canvas unit per pixel
  Point half{float(w) * 0.5f, float(h) * 0.5f};
  Shape outer = roundedRect({0, 0}, half, r);
  float top = half.y, bottom = -half.y;
  c.fill(outer, Fill::vertical(top, lighten(fill, 0.1f), bottom, darken(fill, 0.12f)));
  float b = float(std::max(borderPx, 0));
  // Shrinking the radius with the sides keeps the border even: 100 x 60 with radius 12 and border
  // 3 gives half sides 47 x 27 and radius 9.
  Shape inner = roundedRect({0, 0}, {half.x - b, half.y - b}, std::max(r - b, 0.0f));
  c.stroke(
      roundedRect({0, -1.0f}, {half.x - b - 1.0f, half.y - b - 2.0f}, std::max(r - b - 1.0f, 0.0f)),
      1.5f, withAlpha(lighten(fill, 0.5f), 0.45f * fill.a), Blend::Atop);
  if (b > 0.0f) {
    c.fill(subtract(outer, inner),
           Fill::vertical(top, lighten(border, 0.15f), bottom, darken(border, 0.1f)));
  }
  return c.sprite(panelName(w, h), pixelsPerUnit);
}

platform::SpritePtr horizontalBar() {
  Canvas c(256, 40, 1.0f);
  Shape bar = roundedRect({0, 0}, {126.0f, 16.0f}, 16.0f);
  c.fill(bar, Fill::vertical(16.0f, Color{1, 1, 1, 1}, -16.0f, Color{0.78f, 0.8f, 0.86f, 1}));
  c.fill(roundedRect({0, 8.0f}, {118.0f, 4.0f}, 4.0f), Color{1, 1, 1, 0.55f}, Blend::Atop);
  c.stroke(bar, 1.5f, Color{1, 1, 1, 0.7f}, Blend::Atop);
  return c.sprite("bar", 160.0f);
}

}  // namespace nimbrel::content
