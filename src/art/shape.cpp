/*
 * Builds shapes as signed distance functions paired with a bounding box. Primitives measure the
 * distance directly; combinations and transforms capture their input shapes by value and wrap
 * them, so a finished shape owns all it needs and can outlive its inputs. A transform maps the
 * query point back into the inner shape's space but moves the box forward, and the two must agree,
 * because unite skips shapes on the strength of their boxes.
 */
#include "art/shape.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace nimbrel::content {

namespace {

constexpr float kTau = 6.2831853f;

// Needs at least one point, since the first one seeds the box.
Box boxOf(const std::vector<Point>& points) {
  Box b{points[0].x, points[0].y, points[0].x, points[0].y};
  for (const Point& p : points) {
    b = {std::min(b.x0, p.x), std::min(b.y0, p.y), std::max(b.x1, p.x), std::max(b.y1, p.y)};
  }
  return b;
}

struct Edge {
  Point from, along;
  float inverseLength2;
};

// j trails i by one and starts at the last vertex, which closes the outline without repeating a
// point. Each edge runs from v[i] back to v[j]. The floor on the squared length keeps a repeated
// vertex from dividing by zero.
std::vector<Edge> edgesOf(const std::vector<Point>& v) {
  std::vector<Edge> edges;
  for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
    Point e = v[j] - v[i];
    edges.push_back({v[i], e, 1.0f / std::max(e.dot(e), 1e-12f)});
  }
  return edges;
}

// Keeps the smallest squared distance to an edge and takes one square root at the end. The sign
// comes from counting crossings, so the vertices may run either way round.
float polygonDistance(const std::vector<Edge>& edges, Point p) {
  float best = 1e30f;
  bool inside = false;
  for (const Edge& edge : edges) {
    Point w = p - edge.from;
    float t = std::clamp(w.dot(edge.along) * edge.inverseLength2, 0.0f, 1.0f);
    Point b = w - edge.along * t;
    best = std::min(best, b.dot(b));
    bool c1 = p.y >= edge.from.y;
    bool c2 = p.y < edge.from.y + edge.along.y;
    bool c3 = edge.along.x * w.y > edge.along.y * w.x;
    // The three tests agree when the edge spans p's height and crosses it on one particular side
    // of p. Each such crossing flips the parity, and an odd count means inside. The half-open
    // height test counts a shared vertex once.
    inside ^= (c1 == c2) & (c2 == c3);
  }
  return inside ? -std::sqrt(best) : std::sqrt(best);
}

float segmentDistance(Point a, Point b, Point p) {
  Point pa = p - a;
  Point ba = b - a;
  float t = std::clamp(pa.dot(ba) / std::max(ba.dot(ba), 1e-12f), 0.0f, 1.0f);
  return (pa - ba * t).length();
}

// Boxes the four turned corners, so the result holds the turned shape but may be looser than its
// true bounds.
Box transformedBox(const Box& b, float angle, Point pivot) {
  std::vector<Point> corners{{b.x0, b.y0}, {b.x1, b.y0}, {b.x0, b.y1}, {b.x1, b.y1}};
  for (Point& c : corners) c = (c - pivot).rotated(angle) + pivot;
  return boxOf(corners);
}

}  // namespace

float Point::length() const {
  return std::sqrt(x * x + y * y);
}

Point Point::rotated(float angle) const {
  float c = std::cos(angle);
  float s = std::sin(angle);
  return {x * c - y * s, x * s + y * c};
}

Point Point::polar(float angle, float radius) {
  return {std::cos(angle) * radius, std::sin(angle) * radius};
}

Box Box::united(const Box& o) const {
  return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
}

Shape circle(Point c, float r) {
  return {[c, r](Point p) { return (p - c).length() - r; }, {c.x - r, c.y - r, c.x + r, c.y + r}};
}

Shape ellipse(Point c, float rx, float ry) {
  auto d = [c, rx, ry](Point p) {
    Point q = p - c;
    float k0 = Point{q.x / rx, q.y / ry}.length();
    float k1 = Point{q.x / (rx * rx), q.y / (ry * ry)}.length();
    // An estimate of the distance, exact on the edge in sign and zero. At the centre both lengths
    // vanish, so the smaller radius stands in for 0 / 0.
    return k1 < 1e-6f ? -std::min(rx, ry) : k0 * (k0 - 1.0f) / k1;
  };
  return {d, {c.x - rx, c.y - ry, c.x + rx, c.y + ry}};
}

Shape ring(Point c, float r, float width) {
  float h = width * 0.5f;
  return {[c, r, h](Point p) { return std::fabs((p - c).length() - r) - h; },
          Box{c.x, c.y, c.x, c.y}.grown(r + h)};
}

Shape arc(Point c, float r, float width, float fromAngle, float toAngle) {
  float h = width * 0.5f;
  float span = toAngle - fromAngle;
  Point e0 = c + Point::polar(fromAngle, r);
  Point e1 = c + Point::polar(toAngle, r);
  auto d = [=](Point p) {
    Point q = p - c;
    // Gives the angle past fromAngle in [0, one turn). The two added turns keep fmod's argument
    // positive for ordinary start angles. With an arc from 5.5 to 7.0, a point at angle 0.2 gives
    // 7.27, wrapped to 0.98, which is within the span of 1.5.
    float rel = std::fmod(std::atan2(q.y, q.x) - fromAngle + 2.0f * kTau, kTau);
    if (rel <= span) return std::fabs(q.length() - r) - h;
    // Beyond the span the nearest part is an end cap, a disc of half the stroke width.
    return std::min((p - e0).length(), (p - e1).length()) - h;
  };
  return {d, Box{c.x, c.y, c.x, c.y}.grown(r + h)};
}

Shape roundedRect(Point c, Point half, float radius) {
  auto d = [c, half, radius](Point p) {
    // qx and qy are measured from the centre of the corner circle. With half sides 10 x 6 and
    // radius 2, the point (13, 0) gives qx = 5 and qy = -4, so the distance is 5 - 2 = 3.
    float qx = std::fabs(p.x - c.x) - half.x + radius;
    float qy = std::fabs(p.y - c.y) - half.y + radius;
    float outside = Point{std::max(qx, 0.0f), std::max(qy, 0.0f)}.length();
    return outside + std::min(std::max(qx, qy), 0.0f) - radius;
  };
  return {d, {c.x - half.x, c.y - half.y, c.x + half.x, c.y + half.y}};
}

Shape segment(Point a, Point b, float width) {
  float h = width * 0.5f;
  return {[a, b, h](Point p) { return segmentDistance(a, b, p) - h; }, boxOf({a, b}).grown(h)};
}

Shape polyline(const std::vector<Point>& points, float width) {
  float h = width * 0.5f;
  auto d = [points, h](Point p) {
    float best = 1e9f;
    for (size_t i = 1; i < points.size(); ++i) {
      best = std::min(best, segmentDistance(points[i - 1], points[i], p));
    }
    return best - h;
  };
  return {d, boxOf(points).grown(h)};
}

Shape polygon(std::vector<Point> points) {
  Box b = boxOf(points);
  return {[e = edgesOf(points)](Point p) { return polygonDistance(e, p); }, b};
}

Shape mirroredPolygon(const std::vector<Point>& rightSide) {
  std::vector<Point> all = rightSide;
  for (auto it = rightSide.rbegin(); it != rightSide.rend(); ++it) {
    // Points on the axis are their own mirror image and are not added twice. Walking the right
    // side backwards carries the outline on from its last point.
    if (it->x > 1e-6f) all.push_back({-it->x, it->y});
  }
  return polygon(std::move(all));
}

Shape star(Point c, int points, float outer, float inner, float angle) {
  std::vector<Point> v;
  for (int i = 0; i < points * 2; ++i) {
    float a = angle + float(i) * kTau / float(points * 2);
    v.push_back(c + Point::polar(a, i % 2 == 0 ? outer : inner));
  }
  return polygon(std::move(v));
}

Shape regularPolygon(Point c, int sides, float r, float angle) {
  std::vector<Point> v;
  for (int i = 0; i < sides; ++i) v.push_back(c + Point::polar(angle + float(i) * kTau / sides, r));
  return polygon(std::move(v));
}

Shape rounded(Shape s, float r) {
  Box b = s.bounds.grown(r);
  return {[s = std::move(s), r](Point p) { return s(p) - r; }, b};
}

Shape unite(Shape a, Shape b) {
  return unite(std::vector<Shape>{std::move(a), std::move(b)});
}

// The list must not be empty, because the first shape seeds the box.
Shape unite(const std::vector<Shape>& shapes) {
  Box box = shapes.front().bounds;
  for (const Shape& s : shapes) box = box.united(s.bounds);
  auto d = [shapes](Point p) {
    float best = 1e9f;
    for (const Shape& s : shapes) {
      // A shape is never nearer than its bounds, so far ones need no asking.
      float dx = std::max({s.bounds.x0 - p.x, 0.0f, p.x - s.bounds.x1});
      float dy = std::max({s.bounds.y0 - p.y, 0.0f, p.y - s.bounds.y1});
      // Once p is inside some shape the box test is bypassed, so that overlapping shapes still
      // report the deepest distance.
      if (dx * dx + dy * dy < best * best || best < 0.0f) best = std::min(best, s(p));
    }
    return best;
  };
  return {d, box};
}

Shape subtract(Shape a, Shape b) {
  Box box = a.bounds;
  // Negating b turns it inside out, and the maximum keeps what lies in both. Cutting never
  // enlarges a, so its box still holds.
  return {[a = std::move(a), b = std::move(b)](Point p) { return std::max(a(p), -b(p)); }, box};
}

Shape mirrorX(Shape s) {
  Box box = s.bounds.united({-s.bounds.x1, s.bounds.y0, -s.bounds.x0, s.bounds.y1});
  // A shape wholly right of the axis is always nearer to the right-hand point of a mirror pair.
  if (s.bounds.x0 >= 0.0f)
    return {[s = std::move(s)](Point p) { return s({std::fabs(p.x), p.y}); }, box};
  return {[s = std::move(s)](Point p) { return std::min(s(p), s({-p.x, p.y})); }, box};
}

Shape moved(Shape s, Point offset) {
  Box b = s.bounds;
  Box box{b.x0 + offset.x, b.y0 + offset.y, b.x1 + offset.x, b.y1 + offset.y};
  return {[s = std::move(s), offset](Point p) { return s(p - offset); }, box};
}

Shape rotated(Shape s, float angle, Point pivot) {
  Box box = transformedBox(s.bounds, angle, pivot);
  float c = std::cos(angle);
  float sn = std::sin(angle);
  auto d = [s = std::move(s), c, sn, pivot](Point p) {
    Point q = p - pivot;
    // Turns the point by the opposite angle, which equals turning the shape forward; the sine and
    // cosine are worked out once rather than per point.
    return s(Point{q.x * c + q.y * sn, q.y * c - q.x * sn} + pivot);
  };
  return {d, box};
}

Shape scaled(Shape s, float factor, Point pivot) {
  Box b = s.bounds;
  Box box{pivot.x + (b.x0 - pivot.x) * factor, pivot.y + (b.y0 - pivot.y) * factor,
          pivot.x + (b.x1 - pivot.x) * factor, pivot.y + (b.y1 - pivot.y) * factor};
  auto d = [s = std::move(s), factor, pivot](Point p) {
    // The inner result is in unscaled units, so it is multiplied back to canvas units. The factor
    // must be positive: zero divides by zero, and a negative one swaps inside with outside.
    return s((p - pivot) * (1.0f / factor) + pivot) * factor;
  };
  return {d, box};
}

}  // namespace nimbrel::content
