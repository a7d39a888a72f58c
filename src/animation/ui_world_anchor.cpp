/*
 * Carries position, sprite and text width from one object to another, reading the source again in
 * each lateUpdate, so no change needs announcing.
 */
#include "animation/ui_world_anchor.h"

#include <algorithm>

#include "platform/scene/camera.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"

namespace nimbrel::layout {

platform::Vec3 uiToWorld(const platform::RectTransform& rt, float z) {
  platform::Camera* cam = platform::Camera::main();
  platform::Canvas* canvas = rt.canvas();
  if (!cam || !canvas) return {};
  platform::Rect r = rt.rect();
  // The width ratio scales both axes: a 1080 pixel screen over a reference width of 540 turns a
  // centre of (100, 50) into (200, 100).
  float toScreen = float(platform::Screen::width()) / canvas->referenceWidth;
  float sx = (r.x + r.width * 0.5f) * toScreen;
  float sy = (r.y + r.height * 0.5f) * toScreen;
  // Depth counts from the camera: z 0 seen from a camera at z -10 gives 10.
  float depth = z - cam->gameObject().position().z;
  return cam->screenToWorld({sx, sy, depth});
}

void UiWorldAnchor::follow() {
  if (target) gameObject().setPosition(uiToWorld(*target, z));
}

void SpriteMirror::lateUpdate() {
  auto* img = getComponent<platform::UIImage>();
  if (img && source && source->sprite) img->sprite = source->sprite;
}

void BadgeFitter::lateUpdate() {
  auto* rt = getComponent<platform::RectTransform>();
  platform::GameObject* labelObject = gameObject().child(0);
  auto* text = labelObject ? labelObject->getComponent<platform::UIText>() : nullptr;
  if (!rt || !text) return;
  platform::Vec2 size = rt->size();
  size.x = std::max(minWidth, text->preferredWidth() + padding);
  rt->setSize(size);
}

}  // namespace nimbrel::layout
