#pragma once

#include "art/shape.h"
#include "platform/base/math.h"

namespace nimbrel::content {

using platform::Color;

/// Colour helpers; hues and amounts run from 0 to 1.
Color hsv(float hue, float saturation, float value, float alpha = 1.0f);
Color mix(const Color& a, const Color& b, float t);
Color lighten(const Color& c, float t);
Color darken(const Color& c, float t);
Color desaturate(const Color& c, float t);
Color withAlpha(const Color& c, float alpha);
/// Parses 0xRRGGBB.
Color rgb(unsigned hex, float alpha = 1.0f);

/// How a shape is coloured: one colour, or a gradient along a line or out from a centre.
struct Fill {
  enum class Kind { Solid, Linear, Radial };
  Kind kind = Kind::Solid;
  Color from;
  Color to;
  Point start;
  Point end;  // for radial fills: x holds the radius

  Fill(const Color& c) : from(c), to(c) {}  // a colour is a solid fill
  static Fill linear(Point start, const Color& from, Point end, const Color& to);
  static Fill radial(Point centre, float radius, const Color& inner, const Color& outer);
  /// A top-to-bottom gradient over the box spanned by y0..y1.
  static Fill vertical(float top, const Color& upper, float bottom, const Color& lower);
  Color at(Point p) const;
};

}  // namespace nimbrel::content
