#pragma once

#include <functional>
#include <string>

#include "art/art.h"
#include "platform/base/image.h"
#include "platform/base/math.h"
#include "platform/scene/game_object.h"
#include "platform/scene/ui.h"

namespace nimbrel::layout {

/// Where a UI element sits in its parent: anchors, pivot, position and size in canvas units.
struct Place {
  platform::Vec2 anchorMin{0.5f, 0.5f};
  platform::Vec2 anchorMax{0.5f, 0.5f};
  platform::Vec2 pivot{0.5f, 0.5f};
  platform::Vec2 position;
  platform::Vec2 size{100.0f, 100.0f};

  /// Centred on the parent's centre, offset by (x, y).
  static Place centre(float x, float y, float w, float h);
  /// Anchored to a point of the parent (0..1 each way), pivot at the same point.
  static Place at(platform::Vec2 anchor, float x, float y, float w, float h);
  /// Fills the parent, inset by a margin on every side.
  static Place fill(float inset = 0.0f);
  /// A band across the top of the parent of the given height.
  static Place topBand(float height, float y = 0.0f);
  static Place bottomBand(float height, float y = 0.0f);
};

/// A new UI element under parent with a RectTransform placed as asked.
platform::GameObject* element(platform::GameObject* parent, const std::string& name,
                              const Place& place);
/// A canvas as a root object (or a template root when makeTemplateRoot).
platform::GameObject* canvas(platform::Scene& scene, const std::string& name, int sortingOrder,
                             bool makeTemplateRoot = false);
platform::UIImage* image(platform::GameObject* parent, const std::string& name, const Place& place,
                         platform::SpritePtr sprite, platform::Color color = {},
                         bool raycastTarget = false);
platform::UIText* label(platform::GameObject* parent, const std::string& name, const Place& place,
                        const std::string& text, float fontSize,
                        platform::Color color = {1.0f, 1.0f, 1.0f, 1.0f},
                        platform::UIText::Align align = platform::UIText::Align::Center);
/// A control: a panel image that clicks, with an optional caption.
platform::Button* button(platform::GameObject* parent, const std::string& name, const Place& place,
                         platform::SpritePtr sprite, platform::Color color,
                         const std::string& caption, float fontSize, std::function<void()> onClick);
/// The same with a panel face drawn for the element's size.
platform::UIImage* image(platform::GameObject* parent, const std::string& name, const Place& place,
                         PanelKind face, platform::Color color = {}, bool raycastTarget = false);
platform::Button* button(platform::GameObject* parent, const std::string& name, const Place& place,
                         PanelKind face, platform::Color color, const std::string& caption,
                         float fontSize, std::function<void()> onClick);
/// An image that fills its parent and takes every touch on it: none goes on to a control that
/// the parent or one above it holds.
platform::UIImage* blocker(platform::GameObject* parent, const std::string& name,
                           platform::Color color);

}  // namespace nimbrel::layout
