/*
 * Builds UI objects in code: a Place says where an element goes, element() makes the object and
 * applies it, and the other builders add their components on top. image() and label() start from
 * element(), button() and blocker() start from image(), and the panel versions draw a sprite for
 * the face and pass it on to the sprite versions. The builders return the component they add, so a
 * caller can go on to set its fields.
 */
#include "layout/ui_builder.h"

#include "platform/scene/scene.h"

namespace nimbrel::layout {

using platform::GameObject;
using platform::Vec2;

Place Place::centre(float x, float y, float w, float h) {
  return {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {x, y}, {w, h}};
}

// Anchor and pivot coincide, so offsets count from the matching point of the element: at({1, 1},
// -20, -20, 100, 50) puts its top right corner 20 units in from the parent's top right corner.
Place Place::at(Vec2 anchor, float x, float y, float w, float h) {
  return {anchor, anchor, anchor, {x, y}, {w, h}};
}

Place Place::fill(float inset) {
  // The anchors span the whole parent, so size is a difference from the parent's size and not a
  // length. An inset of 12 gives -24 each way: in a parent 400 wide the element is 376 wide, with
  // 12 left on each side.
  return {{0.0f, 0.0f}, {1.0f, 1.0f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {-2.0f * inset, -2.0f * inset}};
}

Place Place::topBand(float height, float y) {
  // The width of 0 means no difference from the parent's width. The pivot lies on the top edge, so
  // a negative y moves the band down: topBand(130, -170) covers the strip from 170 to 300 units
  // below the parent's top.
  return {{0.0f, 1.0f}, {1.0f, 1.0f}, {0.5f, 1.0f}, {0.0f, y}, {0.0f, height}};
}

Place Place::bottomBand(float height, float y) {
  // Here the pivot lies on the bottom edge, so a positive y lifts the band.
  return {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.5f, 0.0f}, {0.0f, y}, {0.0f, height}};
}

GameObject* element(GameObject* parent, const std::string& name, const Place& place) {
  GameObject* o = parent->scene().createObject(name, parent);
  auto* rt = o->addComponent<platform::RectTransform>();
  rt->set(place.anchorMin, place.anchorMax, place.pivot, place.position, place.size);
  return o;
}

GameObject* canvas(platform::Scene& scene, const std::string& name, int sortingOrder,
                   bool makeTemplateRoot) {
  GameObject* o = makeTemplateRoot ? scene.createTemplateRoot(name) : scene.createObject(name);
  o->addComponent<platform::Canvas>()->sortingOrder = sortingOrder;
  o->addComponent<platform::CanvasGroup>();
  return o;
}

platform::UIImage* image(GameObject* parent, const std::string& name, const Place& place,
                         platform::SpritePtr sprite, platform::Color color, bool raycastTarget) {
  GameObject* o = element(parent, name, place);
  auto* img = o->addComponent<platform::UIImage>();
  img->sprite = std::move(sprite);
  img->color = color;
  img->raycastTarget = raycastTarget;
  return img;
}

platform::UIText* label(GameObject* parent, const std::string& name, const Place& place,
                        const std::string& text, float fontSize, platform::Color color,
                        platform::UIText::Align align) {
  GameObject* o = element(parent, name, place);
  auto* t = o->addComponent<platform::UIText>();
  t->text = text;
  t->fontSize = fontSize;
  t->color = color;
  t->align = align;
  return t;
}

platform::Button* button(GameObject* parent, const std::string& name, const Place& place,
                         platform::SpritePtr sprite, platform::Color color,
                         const std::string& caption, float fontSize,
                         std::function<void()> onClick) {
  platform::UIImage* img = image(parent, name, place, std::move(sprite), color, true);
  auto* b = img->gameObject().addComponent<platform::Button>();
  b->onClick = std::move(onClick);
  // The caption is a child that fills the button, so it moves and resizes with it; an empty
  // caption adds no child.
  if (!caption.empty()) label(&img->gameObject(), "Caption", Place::fill(), caption, fontSize);
  return b;
}

platform::UIImage* image(GameObject* parent, const std::string& name, const Place& place,
                         PanelKind face, platform::Color color, bool raycastTarget) {
  // The face is drawn from place.size, which is the element's real size where both anchors
  // coincide, as in centre() and at().
  return image(parent, name, place, panelSprite(face, place.size.x, place.size.y), color,
               raycastTarget);
}

platform::Button* button(GameObject* parent, const std::string& name, const Place& place,
                         PanelKind face, platform::Color color, const std::string& caption,
                         float fontSize, std::function<void()> onClick) {
  return button(parent, name, place, panelSprite(face, place.size.x, place.size.y), color, caption,
                fontSize, std::move(onClick));
}

platform::UIImage* blocker(GameObject* parent, const std::string& name, platform::Color color) {
  platform::UIImage* img = image(parent, name, Place::fill(), nullptr, color, true);
  // A touch on it must not go up to a control it covers, such as the card under it.
  img->gameObject().addComponent<platform::TouchBlocker>();
  return img;
}

}  // namespace nimbrel::layout
