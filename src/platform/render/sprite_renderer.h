#pragma once

#include "platform/base/image.h"
#include "platform/render/drawable.h"
#include "platform/render/material.h"

namespace nimbrel::platform {

/// Draws a sprite at its object's position, rotation and scale, tinted, in sorting order
/// (higher on top).
class SpriteRenderer : public Drawable {
 public:
  SpriteRenderer() : Drawable(Kind::Sprite) {}
  SpritePtr sprite;
  MaterialPtr material;  // empty: normal
  Color color;           // tint
};

/// Draws a straight segment between two world points.
class LineRenderer : public Drawable {
 public:
  LineRenderer() : Drawable(Kind::Line) {}
  Vec3 points[2];
  float width = 0.08f;
  Color startColor;
  Color endColor;
  void setPosition(int index, const Vec3& p) { points[index & 1] = p; }
};

/// Text in the world, centred on its object.
class TextMesh : public Drawable {
 public:
  TextMesh() : Drawable(Kind::Text, 10) {}
  std::string text;
  float characterSize = 0.25f;  // line height in world units
  Color color;
  bool bold = true;
  /// Width of a dark edge around the letters, as a share of the line height; 0: none.
  float outline = 0.0f;
};

}  // namespace nimbrel::platform
