#include "platform/scene/ui.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "platform/scene/time.h"

namespace nimbrel::platform {

std::function<float(const std::string&, float size, bool bold)> UIText::measure;

namespace {

bool hasCanvasAbove(const GameObject& o) {
  for (const GameObject* p = o.parent(); p; p = p->parent())
    if (p->getComponent<Canvas>()) return true;
  return false;
}

Rect screenCanvasRect(const Scene& scene) {
  float w = float(std::max(1, scene.screenWidth()));
  return {0.0f, 0.0f, 1080.0f, 1080.0f * float(scene.screenHeight()) / w};
}

Rect layoutRect(const GameObject& o);

Rect parentRect(const GameObject& o) {
  return o.parent() ? layoutRect(*o.parent()) : screenCanvasRect(o.scene());
}

Rect placeIn(const RectTransform& t, const Rect& p) {
  Vec2 lo{p.x + t.anchorMin.x * p.width, p.y + t.anchorMin.y * p.height};
  Vec2 hi{p.x + t.anchorMax.x * p.width, p.y + t.anchorMax.y * p.height};
  float w = hi.x - lo.x + t.sizeDelta.x;
  float h = hi.y - lo.y + t.sizeDelta.y;
  // The pivot sits at the anchors' point of the same fraction, moved by anchoredPosition.
  float px = lo.x + (hi.x - lo.x) * t.pivot.x + t.anchoredPosition.x;
  float py = lo.y + (hi.y - lo.y) * t.pivot.y + t.anchoredPosition.y;
  return {px - t.pivot.x * w, py - t.pivot.y * h, w, h};
}

// A canvas root spans its canvas; a rectangle is placed in its parent's; an object without
// one fills its parent.
Rect layoutRect(const GameObject& o) {
  if (auto* c = o.getComponent<Canvas>(); c && !hasCanvasAbove(o)) return c->rect();
  if (auto* t = o.getComponent<RectTransform>()) return placeIn(*t, parentRect(o));
  return parentRect(o);
}

bool isAncestorOrSelf(const GameObject* ancestor, const GameObject* o) {
  for (; o; o = o->parent())
    if (o == ancestor) return true;
  return false;
}

bool blocksRaycasts(const GameObject& o) {
  for (auto* g : o.getComponents<CanvasGroup>())
    if (g->isActiveAndEnabled() && (!g->blocksRaycasts || g->alpha <= 0.0f)) return false;
  return true;
}

bool isRaycastTarget(const GameObject& o, Vec2 point) {
  for (auto* img : o.getComponents<UIImage>())
    if (img->isActiveAndEnabled() && img->raycastTarget && layoutRect(o).contains(point))
      return true;
  return false;
}

// Children drawn later lie on top, so they are tried first.
GameObject* hitInTree(GameObject& o, Vec2 point) {
  if (!o.activeInHierarchy() || !blocksRaycasts(o)) return nullptr;
  const auto& kids = o.children();
  for (auto it = kids.rbegin(); it != kids.rend(); ++it)
    if (GameObject* hit = hitInTree(**it, point)) return hit;
  return isRaycastTarget(o, point) ? &o : nullptr;
}

// Calls the event on every component of the object, walking up until an object handles it.
template <class Event>
GameObject* dispatchUp(GameObject* from, Event event) {
  for (Ref<GameObject> o = from; o; o = o->parent()) {
    auto list = o->getComponents<Component>();
    std::vector<Ref<Component>> refs(list.begin(), list.end());
    bool handled = false;
    for (auto& r : refs)
      if (Component* c = r.get(); c && c->isActiveAndEnabled()) handled = event(*c) || handled;
    if (handled) return o.get();
  }
  return nullptr;
}

}  // namespace

// Canvas

float Canvas::canvasHeight() const {
  const Scene& s = gameObject().scene();
  return referenceWidth * float(s.screenHeight()) / float(std::max(1, s.screenWidth()));
}

Vec2 Canvas::screenToCanvas(Vec2 screen) const {
  float k = referenceWidth / float(std::max(1, gameObject().scene().screenWidth()));
  return {screen.x * k, screen.y * k};
}

// RectTransform

void RectTransform::set(Vec2 aMin, Vec2 aMax, Vec2 piv, Vec2 position, Vec2 size) {
  anchorMin = aMin;
  anchorMax = aMax;
  pivot = piv;
  anchoredPosition = position;
  sizeDelta = size;
}

Vec2 RectTransform::size() const {
  Rect r = rect();
  return {r.width, r.height};
}

void RectTransform::setSize(Vec2 s) {
  Rect p = parentRect(gameObject());
  sizeDelta = {s.x - (anchorMax.x - anchorMin.x) * p.width,
               s.y - (anchorMax.y - anchorMin.y) * p.height};
}

Rect RectTransform::rect() const {
  return layoutRect(gameObject());
}

Canvas* RectTransform::canvas() const {
  return gameObject().getComponentInParent<Canvas>();
}

// UIText

float UIText::preferredWidth() const {
  if (measure) return measure(text, fontSize, bold);
  // Without a font backend: an average glyph of a sans face, per code point.
  size_t glyphs = 0;
  for (unsigned char ch : text)
    if ((ch & 0xC0) != 0x80) ++glyphs;
  return float(glyphs) * fontSize * 0.6f;
}

void UIText::lateUpdate() {
  if (!fitWidth) return;
  auto* t = getComponent<RectTransform>();
  if (!t) return;
  t->setSize({preferredWidth() + fitPadding, t->size().y});
}

// Button

Button::Look Button::look() const {
  if (!interactable) return Look::Disabled;
  if (pressed) return hovered ? Look::Pressed : Look::Normal;
  return hovered ? Look::Hovered : Look::Normal;
}

bool Button::onPointerDown() {
  pressed = interactable;
  return true;
}

bool Button::onPointerClick() {
  bool click = pressed && interactable;
  pressed = false;
  if (click && onClick) onClick();
  return true;
}

// Animator

void Animator::setInteger(const std::string& name, int value) {
  ints_[name] = value;
  if (onChange) onChange(*this, name);
}

int Animator::getInteger(const std::string& name) const {
  auto it = ints_.find(name);
  return it == ints_.end() ? 0 : it->second;
}

void Animator::setTrigger(const std::string& name) {
  if (onChange) onChange(*this, name);
}

// Fader

void Fader::fadeTo(float alpha, float seconds) {
  target = clamp01(alpha);
  duration = seconds;
  auto* g = getComponent<CanvasGroup>();
  if (!g) return;
  if (seconds <= 0.0f) g->alpha = target;
  if (deactivateAtZero && target <= 0.0f && g->alpha <= 0.0f) gameObject().setActive(false);
}

void Fader::update() {
  auto* g = getComponent<CanvasGroup>();
  if (!g || g->alpha == target) return;
  bool wasVisible = g->alpha > 0.0f;
  // The whole range takes `duration` seconds, whatever the time scale.
  float step = duration > 0.0f ? Time::unscaledDeltaTime() / duration : 1.0f;
  if (g->alpha < target)
    g->alpha = std::min(target, g->alpha + step);
  else
    g->alpha = std::max(target, g->alpha - step);
  if (deactivateAtZero && wasVisible && g->alpha <= 0.0f) gameObject().setActive(false);
}

// EventSystem

namespace {

// The control a press on this object would reach: the first Button walking up, unless a
// touch blocker takes the press before it.
Button* buttonAbove(GameObject* hit) {
  for (GameObject* o = hit; o; o = o->parent()) {
    for (auto* b : o->getComponents<Button>())
      if (b->isActiveAndEnabled()) return b;
    for (auto* t : o->getComponents<TouchBlocker>())
      if (t->isActiveAndEnabled()) return nullptr;
  }
  return nullptr;
}

// A control's rectangle in screen units.
Rect screenRect(const Button& b) {
  Rect r = layoutRect(b.gameObject());
  const Canvas* c = b.gameObject().getComponentInParent<Canvas>();
  float k = c ? float(std::max(1, b.gameObject().scene().screenWidth())) / c->referenceWidth : 1.0f;
  return {r.x * k, r.y * k, r.width * k, r.height * k};
}

Vec2 centre(const Rect& r) {
  return {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
}

int canvasOrder(const Button& b) {
  const Canvas* top = nullptr;
  for (const GameObject* o = &b.gameObject(); o; o = o->parent())
    if (auto* c = o->getComponent<Canvas>()) top = c;
  return top ? top->sortingOrder : 0;
}

}  // namespace

GameObject* EventSystem::raycast(Vec2 screen) const {
  std::vector<Canvas*> canvases;
  for (auto* c : gameObject().scene().findObjectsOfType<Canvas>())
    if (c->isActiveAndEnabled() && !hasCanvasAbove(c->gameObject())) canvases.push_back(c);
  // Highest order first; among equals the one created last lies on top.
  std::reverse(canvases.begin(), canvases.end());
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](Canvas* a, Canvas* b) { return a->sortingOrder > b->sortingOrder; });
  for (auto* c : canvases)
    if (GameObject* hit = hitInTree(c->gameObject(), c->screenToCanvas(screen))) return hit;
  return nullptr;
}

bool EventSystem::reachable(const Button& b) const {
  if (!b.isActiveAndEnabled() || !b.interactable) return false;
  GameObject* hit = raycast(centre(screenRect(b)));
  return hit && buttonAbove(hit) == &b;
}

std::vector<Button*> EventSystem::reachableButtons() const {
  struct Placed {
    Button* b;
    Rect r;
  };
  std::vector<Placed> found;
  for (auto* b : gameObject().scene().findObjectsOfType<Button>())
    if (reachable(*b)) found.push_back({b, screenRect(*b)});
  // One row while their vertical spans overlap at the centres; rows from the top down.
  std::stable_sort(found.begin(), found.end(), [](const Placed& a, const Placed& b) {
    Vec2 ca = centre(a.r), cb = centre(b.r);
    float rowGap = std::min(a.r.height, b.r.height) * 0.5f;
    if (std::abs(ca.y - cb.y) > rowGap) return ca.y > cb.y;
    return ca.x < cb.x;
  });
  std::vector<Button*> out;
  for (const Placed& p : found) out.push_back(p.b);
  return out;
}

Button* EventSystem::focused() const {
  return focused_.get();
}

void EventSystem::focus(Button* b) {
  if (Button* old = focused_.get()) old->focused = false;
  focused_ = b;
  if (b) b->focused = true;
}

void EventSystem::onDisable() {
  if (Button* h = hovered_.get()) h->hovered = false;
  hovered_.reset();
}

void EventSystem::update() {
  pointer();
  hover();
  Input& in = gameObject().scene().input();
  // While the directions steer there is no focus to show or press.
  if (!directionsMoveFocus) {
    focus(nullptr);
    for (InputAction a : in.actions())
      if (a != InputAction::Back || !pressBack()) pass(a);
    return;
  }
  for (InputAction a : in.actions()) {
    keysInUse_ = true;
    act(a);
  }
  // While the keys are in use, a focus that went out of reach (its layer closed, another
  // opened over it) goes to the first control in reach, so the keys always have one.
  if (keysInUse_ && (!focused_ || !reachable(*focused_))) stepFocus(0);
}

void EventSystem::pointer() {
  Input& in = gameObject().scene().input();
  if (in.pointerDown()) {
    focus(nullptr);  // the pointer is in use: the keys' focus gives way
    keysInUse_ = false;
    pressed_.reset();
    if (GameObject* hit = raycast(in.pointerPosition())) {
      GameObject* handler = dispatchUp(hit, [](Component& c) { return c.onPointerDown(); });
      pressed_ = handler ? handler : hit;
    }
  }
  if (in.pointerUp() && pressed_) {
    GameObject* target = pressed_.get();
    pressed_.reset();
    GameObject* hit = raycast(in.pointerPosition());
    if (hit && isAncestorOrSelf(target, hit))
      dispatchUp(target, [](Component& c) { return c.onPointerClick(); });
    for (auto* b : target ? target->getComponents<Button>() : std::vector<Button*>{})
      b->pressed = false;
  }
}

// Found again every frame, not only on moves: a control may come or go under a still pointer,
// and the first press after launch must find what lies under it.
void EventSystem::hover() {
  Input& in = gameObject().scene().input();
  Button* now = nullptr;
  if (in.pointerKnown() && (in.pointerHovers() || in.pointerHeld()))
    if (GameObject* hit = raycast(in.pointerPosition())) now = buttonAbove(hit);
  if (Button* old = hovered_.get(); old && old != now) old->hovered = false;
  hovered_ = now;
  if (now) now->hovered = true;
}

void EventSystem::pass(InputAction a) {
  if (onAction) onAction(a);
}

// The back control of the topmost layer that has one in reach.
bool EventSystem::pressBack() {
  Button* best = nullptr;
  for (Button* b : reachableButtons())
    if (b->back && (!best || canvasOrder(*b) >= canvasOrder(*best))) best = b;
  if (!best) return false;
  if (best->onClick) best->onClick();
  return true;
}

void EventSystem::act(InputAction a) {
  using A = InputAction;
  switch (a) {
    case A::PressFocused:
      // With nothing focused the first press only shows where the focus is.
      if (Button* b = focused_.get(); b && reachable(*b)) {
        if (b->onClick) b->onClick();
      } else {
        stepFocus(0);
      }
      return;
    case A::Back:
      if (!pressBack()) pass(a);
      return;
    case A::FocusNext:
      return stepFocus(1);
    case A::FocusPrevious:
      return stepFocus(-1);
    case A::FocusUp:
      return moveFocus({0.0f, 1.0f});
    case A::FocusDown:
      return moveFocus({0.0f, -1.0f});
    case A::FocusLeft:
      return moveFocus({-1.0f, 0.0f});
    case A::FocusRight:
      return moveFocus({1.0f, 0.0f});
    case A::Pause:
    case A::ToggleSound:
      return pass(a);
  }
}

// By 0 only puts a missing focus on the layer's first control, its preferred one if any.
void EventSystem::stepFocus(int by) {
  std::vector<Button*> list = reachableButtons();
  if (list.empty()) return focus(nullptr);
  auto it = std::find(list.begin(), list.end(), focused_.get());
  if (it == list.end()) {
    auto preferred =
        std::find_if(list.begin(), list.end(), [](Button* b) { return b->focusFirst; });
    return focus(preferred != list.end() ? *preferred : list.front());
  }
  int n = int(list.size());
  int i = (int(it - list.begin()) + by % n + n) % n;
  focus(list[size_t(i)]);
}

// The nearest control that way, nearness along the way counting less than a step aside.
void EventSystem::moveFocus(Vec2 direction) {
  Button* from = focused_.get();
  if (!from || !reachable(*from)) return stepFocus(0);
  Vec2 c = centre(screenRect(*from));
  Button* best = nullptr;
  float bestScore = 0.0f;
  for (Button* b : reachableButtons()) {
    if (b == from) continue;
    Vec2 d = centre(screenRect(*b));
    d = {d.x - c.x, d.y - c.y};
    float along = d.x * direction.x + d.y * direction.y;
    float aside = std::abs(d.x * direction.y - d.y * direction.x);
    if (along <= 1.0f) continue;
    float score = along + 2.0f * aside;
    if (!best || score < bestScore) {
      best = b;
      bestScore = score;
    }
  }
  if (best) focus(best);
}

}  // namespace nimbrel::platform
