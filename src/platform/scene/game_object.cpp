/*
 * Keeps an object's transform, place in the hierarchy and activity. Only local transform values
 * are stored; world ones are worked out on each call by recursing through parent_, so moving a
 * parent needs no update of its children. Activity is cached instead: refreshActive pushes it down
 * the tree and tells the scene which components to activate or deactivate.
 */
#include "platform/scene/game_object.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/component_kinds.h"
#include "platform/scene/scene.h"

namespace nimbrel::platform {

namespace {
constexpr float kDegToRad = 3.14159265358979f / 180.0f;

Vec3 rotateZ(const Vec3& v, float degrees) {
  if (degrees == 0.0f) return v;
  float r = degrees * kDegToRad;
  float c = std::cos(r);
  float s = std::sin(r);
  return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}
Vec3 mul(const Vec3& a, const Vec3& b) {
  return {a.x * b.x, a.y * b.y, a.z * b.z};
}
Vec3 div(const Vec3& a, const Vec3& b) {
  // An axis with zero scale gives 0 instead of infinity or NaN.
  auto d = [](float x, float y) { return y == 0.0f ? 0.0f : x / y; };
  return {d(a.x, b.x), d(a.y, b.y), d(a.z, b.z)};
}
}  // namespace

GameObject::GameObject(Scene& scene, std::string name) : scene_(&scene), name_(std::move(name)) {}

GameObject::~GameObject() = default;

void GameObject::attach(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  raw->object_ = this;
  // Dereferencing makes typeid report the concrete class. The number is set before the component
  // is registered, as typed lookups depend on it.
  raw->kind_ = ComponentKinds::of(typeid(*raw));
  components_.push_back(std::move(c));
  scene_->registerComponent(raw);
  if (born_ && activeInHierarchy_) scene_->bornAndActivated(*raw);
}

void GameObject::setActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  // A root has no parent to hold it back, so it counts as having an active one.
  if (born_) refreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

void GameObject::refreshActive(bool parentActive) {
  bool now = parentActive && activeSelf_ && !destroying_;
  if (now != activeInHierarchy_) {
    activeInHierarchy_ = now;
    // Components may add components while called back: walk by index.
    for (size_t i = 0; i < components_.size(); ++i) {
      Component* c = components_[i].get();
      if (c->destroyed_) continue;
      if (now) {
        // An earlier component's callback switched this object off, so the rest must not be
        // activated.
        if (!activeInHierarchy_) break;
        scene_->bornAndActivated(*c);
      } else {
        scene_->deactivate(*c);
        c->stopAllRoutines();
      }
    }
  }
  // A callback may have changed this object's activity again; children follow what holds now.
  std::vector<GameObject*> kids = children_;
  // Walks a copy, since callbacks may change children_; the parent check skips those that have
  // moved away.
  for (auto* ch : kids)
    if (ch->parent_ == this) ch->refreshActive(activeInHierarchy_);
}

void GameObject::destroy() {
  scene_->destroy(this);
}

Vec3 GameObject::lossyScale() const {
  return parent_ ? mul(parent_->lossyScale(), localScale_) : localScale_;
}

float GameObject::rotation() const {
  return parent_ ? parent_->rotation() + localRotation_ : localRotation_;
}

Vec3 GameObject::transformPoint(const Vec3& local) const {
  return position() + rotateZ(mul(local, lossyScale()), rotation());
}

Vec3 GameObject::position() const {
  return parent_ ? parent_->transformPoint(localPosition_) : localPosition_;
}

void GameObject::setPosition(const Vec3& world) {
  if (!parent_) {
    localPosition_ = world;
    return;
  }
  // Undoes transformPoint in reverse order. With the parent at (10, 0), turned 90 degrees and
  // scaled by 2, world (10, 4) becomes (0, 4), then (4, 0), then local (2, 0).
  Vec3 rel = rotateZ(world - parent_->position(), -parent_->rotation());
  localPosition_ = div(rel, parent_->lossyScale());
}

void GameObject::setRotation(float worldDegrees) {
  localRotation_ = parent_ ? worldDegrees - parent_->rotation() : worldDegrees;
}

void GameObject::setParent(GameObject* parent, bool keepWorldPosition) {
  if (parent == parent_) {
    // Re-parenting to the same parent still moves the object to the end of the children.
    auto& list = parent_ ? parent_->children_ : scene_->roots_;
    std::erase(list, this);
    list.push_back(this);
    return;
  }
  // These must be read before parent_ changes, because they are computed through the old parent.
  Vec3 worldPos = position();
  float worldRot = rotation();
  Vec3 worldScale = lossyScale();
  auto& oldList = parent_ ? parent_->children_ : scene_->roots_;
  std::erase(oldList, this);
  parent_ = parent;
  (parent_ ? parent_->children_ : scene_->roots_).push_back(this);
  if (keepWorldPosition) {
    setPosition(worldPos);
    setRotation(worldRot);
    localScale_ = parent_ ? div(worldScale, parent_->lossyScale()) : worldScale;
  }
  // The new parent may differ in activity from the old one, so components can be activated or
  // deactivated during this call.
  if (born_) refreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

GameObject* GameObject::find(const std::string& name) const {
  // A child's whole subtree is searched before its next sibling, so a deeper match under the first
  // child beats a direct second child.
  for (auto* ch : children_) {
    if (ch->name_ == name) return ch;
    if (auto* f = ch->find(name)) return f;
  }
  return nullptr;
}

}  // namespace nimbrel::platform
