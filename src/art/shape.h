#pragma once

#include <functional>
#include <vector>

namespace nimbrel::content {

/// A point or offset on a canvas, in canvas units with y pointing up.
struct Point {
  float x = 0.0f;
  float y = 0.0f;

  Point operator+(Point o) const { return {x + o.x, y + o.y}; }
  Point operator-(Point o) const { return {x - o.x, y - o.y}; }
  Point operator*(float s) const { return {x * s, y * s}; }
  Point operator-() const { return {-x, -y}; }
  float dot(Point o) const { return x * o.x + y * o.y; }
  float length() const;
  /// The point turned counter-clockwise by the angle in radians about the origin.
  Point rotated(float angle) const;
  /// The unit vector at the angle in radians from +x.
  static Point polar(float angle, float radius = 1.0f);
};

/// An axis-aligned box in canvas units.
struct Box {
  float x0 = 0.0f;
  float y0 = 0.0f;
  float x1 = 0.0f;
  float y1 = 0.0f;
  Box grown(float d) const { return {x0 - d, y0 - d, x1 + d, y1 + d}; }
  Box united(const Box& o) const;
};

/// A region given by its signed distance in canvas units: negative inside, zero on the edge.
struct Shape {
  std::function<float(Point)> distance;
  Box bounds;  // holds every point inside
  float operator()(Point p) const { return distance(p); }
};

/// Primitive shapes; angles are radians counter-clockwise from +x.
Shape circle(Point c, float r);
Shape ellipse(Point c, float rx, float ry);
Shape ring(Point c, float r, float width);
/// A ring piece with round caps, running counter-clockwise from one angle to the other.
Shape arc(Point c, float r, float width, float fromAngle, float toAngle);
Shape roundedRect(Point c, Point half, float radius);
/// A stroke from a to b with round caps.
Shape segment(Point a, Point b, float width);
/// A polyline of round-capped strokes.
Shape polyline(const std::vector<Point>& points, float width);
Shape polygon(std::vector<Point> points);
/// A polygon symmetric about x = 0; pass the right side (x >= 0) from top to bottom.
Shape mirroredPolygon(const std::vector<Point>& rightSide);
/// A star with one point at the given angle.
Shape star(Point c, int points, float outer, float inner, float angle = 1.5707964f);
Shape regularPolygon(Point c, int sides, float r, float angle = 1.5707964f);

/// Combinations and transforms.
Shape rounded(Shape s, float r);
Shape unite(Shape a, Shape b);
Shape unite(const std::vector<Shape>& shapes);
Shape subtract(Shape a, Shape b);
/// The shape together with its mirror image about x = 0.
Shape mirrorX(Shape s);
Shape moved(Shape s, Point offset);
Shape rotated(Shape s, float angle, Point pivot = {});
Shape scaled(Shape s, float factor, Point pivot = {});

}  // namespace nimbrel::content
