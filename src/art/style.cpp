/*
 * Shared finishes that give separately drawn parts one look. Each takes a base colour or strength,
 * derives its lighter and darker tones from it, and draws straight onto the caller's canvas, so
 * the order of calls decides what lies on top.
 */
#include "art/style.h"

namespace nimbrel::content {

void body(Canvas& c, const Shape& shape, const Color& base, float outlineAlpha) {
  Shape s = c.bake(shape, c.line(3.0f), c.line(6.0f));
  const Box& b = s.bounds;
  c.layered(s, {Fill::vertical(b.y1, lighten(base, 0.22f), b.y0, darken(base, 0.3f)),
                withAlpha(darken(base, 0.6f), 0.5f), c.line(6.0f),
                withAlpha(lighten(base, 0.8f), 0.7f), Color{0.0f, 0.0f, 0.0f, 0.35f}, c.line(3.0f),
                withAlpha(lighten(base, 0.65f), outlineAlpha), c.line(1.4f)});
}

void lamp(Canvas& c, Point at, float r, const Color& color, float halo) {
  // The halo goes down before the core so that the core covers its middle.
  c.glow(circle(at, r * 0.5f), r * halo, withAlpha(color, 0.55f * color.a));
  c.fill(circle(at, r), Fill::radial(at, r, lighten(color, 0.85f), color));
}

void glass(Canvas& c, const Shape& s, const Color& tint) {
  const Box& b = s.bounds;
  c.fill(s, Fill::vertical(b.y1, lighten(tint, 0.35f), b.y0, darken(tint, 0.55f)));
  // Sets the highlight 40 percent across and 70 percent up the bounds, left of centre and high: a
  // box from 0 to 10 gives (4, 7).
  Point hi{b.x0 * 0.6f + b.x1 * 0.4f, b.y0 * 0.3f + b.y1 * 0.7f};
  float r = (b.x1 - b.x0) * 0.22f;
  c.fill(ellipse(hi, r, r * 1.4f), Fill::radial(hi, r * 1.4f, {1, 1, 1, 0.75f}, {1, 1, 1, 0}),
         Blend::Atop);
  c.stroke(s, c.line(1.2f), withAlpha(lighten(tint, 0.7f), 0.8f));
}

void underlay(Canvas& c, const Shape& s, float width, float alpha) {
  c.glow(s, width, {0.02f, 0.0f, 0.08f, alpha}, Blend::Over);
}

}  // namespace nimbrel::content
