#pragma once

#include "platform/render/sprite_renderer.h"
#include "platform/scene/component.h"
#include "platform/scene/object.h"
#include "platform/scene/ui.h"

namespace nimbrel::layout {

/// The world point under the centre of a UI element, at depth z.
platform::Vec3 uiToWorld(const platform::RectTransform& rt, float z);

/// Keeps a world object over a UI element, so that effects in the world can fly to a counter
/// drawn on a canvas.
class UiWorldAnchor : public platform::Component {
 public:
  platform::Ref<platform::RectTransform> target;
  float z = 0.0f;
  void awake() override { follow(); }
  void lateUpdate() override { follow(); }
  void follow();
};

/// Shows on a UI image the sprite a world object shows now, so that a card pictures the ship
/// as it looks at its level.
class SpriteMirror : public platform::Component {
 public:
  platform::Ref<platform::SpriteRenderer> source;
  void lateUpdate() override;
};

/// Makes a badge as wide as its label (child 0) plus padding, never narrower than minWidth.
class BadgeFitter : public platform::Component {
 public:
  float padding = 60.0f;
  float minWidth = 100.0f;
  void lateUpdate() override;
};

}  // namespace nimbrel::layout
