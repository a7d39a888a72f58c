#pragma once

#include <string>
#include <vector>

#include "art/paint.h"
#include "art/shape.h"
#include "platform/base/image.h"

namespace nimbrel::content {

/// How paint meets what is already on the canvas.
enum class Blend {
  Over,   // paint on top
  Add,    // brighten, for light and glow
  Atop,   // paint only where the canvas is already covered
  Erase,  // cut away
};

/// Everything a solid part is painted with, in this order: fill, a shade inside its edge, a bevel
/// lit from the upper left and an outline centred on the edge.
struct Layers {
  Fill fill;
  Color edge;
  float edgeDepth;
  Color light;
  Color shadow;
  float bevelWidth;
  Color outline;
  float outlineWidth;
};

/// An anti-aliased painter over a float pixel buffer. Canvas units have their origin at the
/// centre of the picture, y up, and span unitPx pixels each.
class Canvas {
 public:
  /// lineScale scales the widths asked for with line(): a picture painted larger or smaller
  /// than it was designed keeps its proportions.
  Canvas(int width, int height, float unitPx, float lineScale = 1.0f);

  int width() const { return width_; }
  int height() const { return height_; }
  /// Canvas units spanned by n pixels, for line widths that must stay crisp.
  float px(float n) const { return n / unitPx_; }
  /// Canvas units of a line, bevel or margin n pixels wide at the picture's designed size.
  float line(float n) const { return px(n * lineScale_); }

  void fill(const Shape& s, const Fill& f, Blend mode = Blend::Over);
  /// A line of the given width centred on the shape's edge.
  void stroke(const Shape& s, float width, const Fill& f, Blend mode = Blend::Over);
  /// Light falling off to nothing at radius outside the shape, full inside it.
  void glow(const Shape& s, float radius, const Color& c, Blend mode = Blend::Add);
  /// Colour strongest on the shape's inner edge, fading to nothing at the given depth.
  void shadeEdge(const Shape& s, float depth, const Color& c);
  /// A bevel lit from the upper left: light on edges facing it, shadow on the others.
  void bevel(const Shape& s, float width, const Color& light, const Color& shadow);
  /// All the layers of a solid part in one pass; the same as painting them one by one.
  void layered(const Shape& s, const Layers& l);

  /// The same shape with its distances sampled once per pixel over its bounds grown by margin;
  /// paint a complex shape several times through this to keep drawing fast. Distances are exact
  /// up to margin outside and depth inside; beyond that only their sign is kept.
  Shape bake(const Shape& s, float margin, float depth = 0.0f) const;

  platform::Image image() const;
  platform::SpritePtr sprite(const std::string& name, float pixelsPerUnit) const;

 private:
  struct Pixel {
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;  // premultiplied
  };
  template <typename F>
  void each(const Box& box, F&& paint);
  void put(Pixel& p, const Color& c, float coverage, Blend mode) const;
  void bevelPixel(Pixel& pixel, const Shape& s, Point p, float d, float width, const Color& light,
                  const Color& shadow) const;
  float coverage(float distance) const;

  int width_;
  int height_;
  float unitPx_;
  float lineScale_;
  std::vector<Pixel> pixels_;
};

}  // namespace nimbrel::content
