/*
 * Turns shapes, given as signed distances that are negative inside, into anti-aliased pixels. A
 * paint call has each() walk the pixels around the shape, works out a strength from the distance
 * at each pixel centre and blends through put(). Since put() builds on what the pixel already
 * holds, the order of paint calls matters. Colour stays premultiplied until image() divides it
 * out. bake() paints nothing: it returns a shape that answers from stored distances.
 */
#include "art/canvas.h"

#include <algorithm>
#include <cmath>

namespace nimbrel::content {

namespace {

// Unit direction in which the distance grows, so it points out of the shape. Where the distance is
// flat it is zero, and the bevel then paints neither light nor shadow.
Point gradientOf(const Shape& s, Point p, float eps) {
  float dx = s({p.x + eps, p.y}) - s({p.x - eps, p.y});
  float dy = s({p.x, p.y + eps}) - s({p.x, p.y - eps});
  float len = std::sqrt(dx * dx + dy * dy);
  return len > 1e-9f ? Point{dx / len, dy / len} : Point{};
}

}  // namespace

Canvas::Canvas(int width, int height, float unitPx, float lineScale)
    : width_(width),
      height_(height),
      unitPx_(unitPx),
      lineScale_(lineScale),
      pixels_(size_t(width) * height) {}

template <typename F>
void Canvas::each(const Box& box, F&& paint) {
  // Rows run down while y runs up, so box.y1 gives the first row. On a 64 x 32 canvas at 12 pixels
  // per unit, pixel (0, 0) has its centre at (-2.625, 1.29). A box wholly off the canvas leaves an
  // empty range.
  float cx = width_ * 0.5f;
  float cy = height_ * 0.5f;
  int x0 = std::max(0, int(std::floor(cx + box.x0 * unitPx_)) - 1);
  int x1 = std::min(width_ - 1, int(std::ceil(cx + box.x1 * unitPx_)) + 1);
  int y0 = std::max(0, int(std::floor(cy - box.y1 * unitPx_)) - 1);
  int y1 = std::min(height_ - 1, int(std::ceil(cy - box.y0 * unitPx_)) + 1);
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      Point p{(float(x) + 0.5f - cx) / unitPx_, (cy - float(y) - 0.5f) / unitPx_};
      paint(pixels_[size_t(y) * width_ + x], p);
    }
  }
}

float Canvas::coverage(float distance) const {
  // The edge is softened over one pixel: half a pixel inside gives 1, on the edge 0.5, a quarter
  // pixel outside 0.25.
  return std::clamp(0.5f - distance * unitPx_, 0.0f, 1.0f);
}

void Canvas::put(Pixel& p, const Color& c, float coverage, Blend mode) const {
  float a = std::clamp(c.a * coverage, 0.0f, 1.0f);
  if (a <= 0.0f) return;
  float r = c.r * a, g = c.g * a, b = c.b * a;
  switch (mode) {
    case Blend::Over:
      p = {r + p.r * (1 - a), g + p.g * (1 - a), b + p.b * (1 - a), a + p.a * (1 - a)};
      break;
    case Blend::Add: {
      float na = a + p.a * (1 - a);
      // Capped at the new alpha, because premultiplied colour above it would exceed 1 once image()
      // divides. On an opaque pixel, 0.8 plus 0.5 stops at 1.
      p = {std::min(p.r + r, na), std::min(p.g + g, na), std::min(p.b + b, na), na};
      break;
    }
    case Blend::Atop:
      // Paint is scaled by the alpha already there, which stays as it is, so an empty pixel
      // remains empty.
      p = {r * p.a + p.r * (1 - a), g * p.a + p.g * (1 - a), b * p.a + p.b * (1 - a), p.a};
      break;
    case Blend::Erase:
      p = {p.r * (1 - a), p.g * (1 - a), p.b * (1 - a), p.a * (1 - a)};
      break;
  }
}

void Canvas::fill(const Shape& s, const Fill& f, Blend mode) {
  each(s.bounds.grown(px(1.5f)), [&](Pixel& pixel, Point p) {
    float c = coverage(s(p));
    if (c > 0.0f) put(pixel, f.at(p), c, mode);
  });
}

void Canvas::stroke(const Shape& s, float width, const Fill& f, Blend mode) {
  float h = width * 0.5f;
  each(s.bounds.grown(h + px(1.5f)), [&](Pixel& pixel, Point p) {
    // The distance to the edge, less half the width, is the distance to the line itself, so it is
    // softened on both sides.
    float c = coverage(std::fabs(s(p)) - h);
    if (c > 0.0f) put(pixel, f.at(p), c, mode);
  });
}

void Canvas::glow(const Shape& s, float radius, const Color& c, Blend mode) {
  each(s.bounds.grown(radius), [&](Pixel& pixel, Point p) {
    float d = s(p);
    if (d >= radius) return;
    // Squared below, so halfway to the radius a quarter of the light is left. A radius of zero
    // never reaches the division.
    float t = d <= 0.0f ? 1.0f : 1.0f - d / radius;
    put(pixel, c, t * t, mode);
  });
}

void Canvas::shadeEdge(const Shape& s, float depth, const Color& c) {
  each(s.bounds.grown(px(1.5f)), [&](Pixel& pixel, Point p) {
    float d = s(p);
    if (d <= -depth) return;
    // 1 at the edge and 0 at depth, then squared: halfway in, a quarter remains. The depth must be
    // above zero.
    float t = 1.0f + std::min(d, 0.0f) / depth;
    put(pixel, c, t * t * coverage(d), Blend::Atop);
  });
}

void Canvas::bevelPixel(Pixel& pixel, const Shape& s, Point p, float d, float width,
                        const Color& light, const Color& shadow) const {
  if (d <= -width || d > px(1.0f)) return;
  // Of length 1, so k runs from -1 to 1. A top edge facing (0, 1) gets 0.8 of the light, a right
  // edge facing (1, 0) gets 0.6 of the shadow.
  const Point toLight{-0.6f, 0.8f};
  float k = gradientOf(s, p, px(0.5f)).dot(toLight);
  float t = (1.0f + std::min(d, 0.0f) / width) * coverage(d);
  if (k > 0.0f) put(pixel, light, k * t, Blend::Atop);
  if (k < 0.0f) put(pixel, shadow, -k * t, Blend::Atop);
}

void Canvas::bevel(const Shape& s, float width, const Color& light, const Color& shadow) {
  each(s.bounds.grown(px(1.5f)),
       [&](Pixel& pixel, Point p) { bevelPixel(pixel, s, p, s(p), width, light, shadow); });
}

// The distance is evaluated once for fill, edge shade and outline; only the bevel samples the
// shape again for its direction. edgeDepth and bevelWidth must be above zero.
void Canvas::layered(const Shape& s, const Layers& l) {
  float h = l.outlineWidth * 0.5f;
  each(s.bounds.grown(h + px(1.5f)), [&](Pixel& pixel, Point p) {
    float d = s(p);
    float c = coverage(d);
    if (c > 0.0f) {
      put(pixel, l.fill.at(p), c, Blend::Over);
      float t = 1.0f + std::min(d, 0.0f) / l.edgeDepth;
      if (t > 0.0f) put(pixel, l.edge, t * t * c, Blend::Atop);
      bevelPixel(pixel, s, p, d, l.bevelWidth, l.light, l.shadow);
    }
    // Outside the coverage test above, since half of the outline lies beyond the shape's edge.
    float o = coverage(std::fabs(d) - h);
    if (o > 0.0f) put(pixel, l.outline, o, Blend::Over);
  });
}

namespace {

// Distances sampled on pixel centres; blocks far from any edge are interpolated from their
// corners, which is exact enough there and saves most of the work.
struct DistanceGrid {
  // The grid's first pixel on the canvas and its size in pixels; values holds it row by row.
  int x0, y0, w, h;
  std::vector<float> values;

  template <typename F>
  void sampleBlock(int bx, int by, int step, float outside, float inside, F&& exact) {
    // The last block may be narrower: with w = 10 the blocks start at 0, 4 and 8, and the last
    // spans one step. The corners must hold exact distances already, and they are copied first
    // because the loop writes over them.
    int bw = std::min(step, w - 1 - bx), bh = std::min(step, h - 1 - by);
    float c00 = at(bx, by), c10 = at(bx + bw, by), c01 = at(bx, by + bh),
          c11 = at(bx + bw, by + bh);
    float lo = std::min({c00, c10, c01, c11}), hi = std::max({c00, c10, c01, c11});
    // Only when all four corners lie far out on the same side, or far in, can no edge cross the
    // block.
    bool far = lo > outside || hi < -inside;
    for (int y = by; y <= by + bh; ++y) {
      for (int x = bx; x <= bx + bw; ++x) {
        float tx = float(x - bx) / float(std::max(bw, 1)),
              ty = float(y - by) / float(std::max(bh, 1));
        float top = c00 + (c10 - c00) * tx, bottom = c01 + (c11 - c01) * tx;
        at(x, y) = far ? top + (bottom - top) * ty : exact(x, y);
      }
    }
  }
  float& at(int x, int y) { return values[size_t(y) * w + x]; }
};

}  // namespace

Shape Canvas::bake(const Shape& s, float margin, float depth) const {
  Box b = s.bounds.grown(margin + px(2.0f));
  float cx = width_ * 0.5f;
  float cy = height_ * 0.5f;
  int x0 = std::max(0, int(std::floor(cx + b.x0 * unitPx_)));
  int x1 = std::min(width_ - 1, int(std::ceil(cx + b.x1 * unitPx_)));
  int y0 = std::max(0, int(std::floor(cy - b.y1 * unitPx_)));
  int y1 = std::min(height_ - 1, int(std::ceil(cy - b.y0 * unitPx_)));
  // Interpolation needs at least two samples each way, so a smaller area keeps the shape as it is.
  if (x1 <= x0 || y1 <= y0) return s;
  DistanceGrid g{x0, y0, x1 - x0 + 1, y1 - y0 + 1, {}};
  g.values.resize(size_t(g.w) * g.h);
  auto exact = [&](int x, int y) {
    return s({(float(x + x0) + 0.5f - cx) / unitPx_, (cy - float(y + y0) - 0.5f) / unitPx_});
  };
  constexpr int kStep = 4;
  // Block corners come first: every fourth pixel, plus the last column and row, where the final
  // blocks end.
  for (int y = 0; y < g.h; y += kStep) {
    for (int x = 0; x < g.w; x += kStep) g.at(x, y) = exact(x, y);
    g.at(g.w - 1, y) = exact(g.w - 1, y);
  }
  for (int x = 0; x < g.w; x += kStep) g.at(x, g.h - 1) = exact(x, g.h - 1);
  g.at(g.w - 1, g.h - 1) = exact(g.w - 1, g.h - 1);
  for (int y = 0; y < g.h - 1; y += kStep) {
    for (int x = 0; x < g.w - 1; x += kStep) {
      // Blocks are 4 pixels, so a corner is at most 3 pixels from any point in its block.
      g.sampleBlock(x, y, kStep, margin + px(4.0f), depth + px(4.0f), exact);
    }
  }
  float unit = unitPx_;
  // Shape and grid are held by the function itself, so the baked shape may outlive this canvas.
  auto d = [s, g = std::move(g), cx, cy, unit](Point p) {
    // Undoes the pixel centre offset: at a pixel centre fx is whole and the stored value comes
    // back unmixed. The bevel's half pixel steps fall between samples.
    float fx = cx + p.x * unit - 0.5f - float(g.x0);
    float fy = cy - p.y * unit - 0.5f - float(g.y0);
    // The upper limits also keep the neighbours at ix + 1 and iy + 1 within the grid.
    if (fx < 0.0f || fy < 0.0f || fx >= float(g.w - 1) || fy >= float(g.h - 1)) return s(p);
    int ix = int(fx), iy = int(fy);
    float tx = fx - float(ix), ty = fy - float(iy);
    const float* row = &g.values[size_t(iy) * g.w + ix];
    float top = row[0] + (row[1] - row[0]) * tx;
    float bottom = row[g.w] + (row[g.w + 1] - row[g.w]) * tx;
    return top + (bottom - top) * ty;
  };
  return {d, s.bounds};
}

platform::Image Canvas::image() const {
  platform::Image out(width_, height_);
  for (size_t i = 0; i < pixels_.size(); ++i) {
    const Pixel& p = pixels_[i];
    // Skipped to avoid dividing by zero. Elsewhere a stored red of 0.25 at alpha 0.5 becomes 0.5.
    if (p.a <= 0.0f) continue;
    out.pixels[i] = platform::Image::pack({p.r / p.a, p.g / p.a, p.b / p.a, p.a});
  }
  return out;
}

platform::SpritePtr Canvas::sprite(const std::string& name, float pixelsPerUnit) const {
  return platform::Sprite::make(name, image(), pixelsPerUnit);
}

}  // namespace nimbrel::content
