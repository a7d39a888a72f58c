/*
 * Colour arithmetic on float channels, plus the lookup of a gradient's colour at a point. The
 * tinting helpers go through mix, which clamps its amount, so a result stays between its two end
 * colours and keeps the input's alpha. The Fill factories store a gradient as two colours and two
 * points, and Fill::at turns a position into a mix amount.
 */
#include "art/paint.h"

#include <algorithm>
#include <cmath>

namespace nimbrel::content {

Color hsv(float hue, float saturation, float value, float alpha) {
  float h = (hue - std::floor(hue)) * 6.0f;
  // Offsets 5, 3 and 1 give red, green and blue. For hue 1/3, h is 2: green has k = 5 and keeps
  // the full value, while red (k = 1) and blue (k = 3) lose value * saturation.
  auto channel = [&](float n) {
    float k = std::fmod(n + h, 6.0f);
    return value - value * saturation * std::clamp(std::min(k, 4.0f - k), 0.0f, 1.0f);
  };
  return {channel(5.0f), channel(3.0f), channel(1.0f), alpha};
}

Color mix(const Color& a, const Color& b, float t) {
  t = platform::clamp01(t);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
          a.a + (b.a - a.a) * t};
}

Color lighten(const Color& c, float t) {
  return mix(c, {1.0f, 1.0f, 1.0f, c.a}, t);
}

Color darken(const Color& c, float t) {
  return mix(c, {0.0f, 0.0f, 0.0f, c.a}, t);
}

Color desaturate(const Color& c, float t) {
  float grey = c.r * 0.3f + c.g * 0.59f + c.b * 0.11f;
  return mix(c, {grey, grey, grey, c.a}, t);
}

Color withAlpha(const Color& c, float alpha) {
  return {c.r, c.g, c.b, alpha};
}

Color rgb(unsigned hex, float alpha) {
  return {float((hex >> 16) & 255u) / 255.0f, float((hex >> 8) & 255u) / 255.0f,
          float(hex & 255u) / 255.0f, alpha};
}

Fill Fill::linear(Point start, const Color& from, Point end, const Color& to) {
  Fill f(from);
  f.kind = Kind::Linear;
  f.to = to;
  f.start = start;
  f.end = end;
  return f;
}

Fill Fill::radial(Point centre, float radius, const Color& inner, const Color& outer) {
  Fill f(inner);
  f.kind = Kind::Radial;
  f.to = outer;
  f.start = centre;
  f.end = {radius, 0.0f};
  return f;
}

Fill Fill::vertical(float top, const Color& upper, float bottom, const Color& lower) {
  return linear({0.0f, top}, upper, {0.0f, bottom}, lower);
}

Color Fill::at(Point p) const {
  if (kind == Kind::Solid) return from;
  if (kind == Kind::Radial) return mix(from, to, (p - start).length() / std::max(end.x, 1e-6f));
  Point axis = end - start;
  // Projects p on the axis; the floor avoids dividing by zero when both ends coincide.
  return mix(from, to, (p - start).dot(axis) / std::max(axis.dot(axis), 1e-12f));
}

}  // namespace nimbrel::content
