#pragma once

#include <string>
#include <vector>

#include "platform/image.h"
#include "scene/content/paint.h"
#include "scene/content/shape.h"

namespace nimbrel::content {

/// How paint meets what is already on the canvas.
enum class Blend {
  Over,   // paint on top
  Add,    // brighten, for light and glow
  Atop,   // paint only where the canvas is already covered
  Erase,  // cut away
};

/// An anti-aliased painter over a float pixel buffer. Canvas units have their origin at the
/// centre of the picture, y up, and span unitPx pixels each.
class Canvas {
 public:
  Canvas(int width, int height, float unitPx);

  int width() const { return width_; }
  int height() const { return height_; }
  /// Canvas units spanned by n pixels, for line widths that must stay crisp.
  float px(float n) const { return n / unitPx_; }

  void fill(const Shape& s, const Fill& f, Blend mode = Blend::Over);
  /// A line of the given width centred on the shape's edge.
  void stroke(const Shape& s, float width, const Fill& f, Blend mode = Blend::Over);
  /// Light falling off to nothing at radius outside the shape, full inside it.
  void glow(const Shape& s, float radius, const Color& c, Blend mode = Blend::Add);
  /// Colour strongest on the shape's inner edge, fading to nothing at the given depth.
  void shadeEdge(const Shape& s, float depth, const Color& c);
  /// A bevel lit from the upper left: light on edges facing it, shadow on the others.
  void bevel(const Shape& s, float width, const Color& light, const Color& shadow);

  /// The same shape with its distances sampled once per pixel over its bounds grown by margin;
  /// paint a complex shape several times through this to keep drawing fast.
  Shape bake(const Shape& s, float margin) const;

  platform::Image image() const;
  platform::SpritePtr sprite(const std::string& name, float pixelsPerUnit) const;

 private:
  struct Pixel {
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;  // premultiplied
  };
  template <typename F>
  void each(const Box& box, F&& paint);
  void put(Pixel& p, const Color& c, float coverage, Blend mode) const;
  float coverage(float distance) const;

  int width_;
  int height_;
  float unitPx_;
  std::vector<Pixel> pixels_;
};

}  // namespace nimbrel::content
