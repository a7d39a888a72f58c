#pragma once

#include "platform/base/image.h"
#include "platform/render/material.h"
#include "platform/scene/component.h"

namespace nimbrel::platform {

/// Draws a sprite at its object's position, rotation and scale, tinted, in sorting order
/// (higher on top).
class SpriteRenderer : public Component {
 public:
  SpritePtr sprite;
  MaterialPtr material;  // empty: normal
  Color color;           // tint
  int sortingOrder = 0;
};

/// Draws a straight segment between two world points.
class LineRenderer : public Component {
 public:
  Vec3 points[2];
  float width = 0.08f;
  Color startColor;
  Color endColor;
  int sortingOrder = 0;
  void setPosition(int index, const Vec3& p) { points[index & 1] = p; }
};

/// Text in the world, centred on its object.
class TextMesh : public Component {
 public:
  std::string text;
  float characterSize = 0.25f;  // line height in world units
  Color color;
  int sortingOrder = 10;
  bool bold = true;
  /// Width of a dark edge around the letters, as a share of the line height; 0: none.
  float outline = 0.0f;
};

}  // namespace nimbrel::platform
