#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/base/math.h"
#include "platform/scene/component.h"
#include "platform/scene/component_kinds.h"
#include "platform/scene/object.h"

namespace nimbrel::platform {

class Scene;

/// A scene object: name, tag, active flag, ordered children, a transform and its components.
/// Created and destroyed through the Scene, which owns it.
class GameObject final : public Object {
 public:
  ~GameObject() override;

  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string t) { tag_ = std::move(t); }
  bool compareTag(std::string_view t) const { return tag_ == t; }
  Scene& scene() const { return *scene_; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  /// Activates or deactivates; children follow in the hierarchy.
  void setActive(bool active);
  /// Queues this object and its children for destruction at the end of the frame.
  void destroy();
  bool destroying() const { return destroying_; }

  // Transform. Rotation is about z, in degrees.
  const Vec3& localPosition() const { return localPosition_; }
  void setLocalPosition(const Vec3& p) { localPosition_ = p; }
  float localRotation() const { return localRotation_; }
  void setLocalRotation(float degrees) { localRotation_ = degrees; }
  const Vec3& localScale() const { return localScale_; }
  void setLocalScale(const Vec3& s) { localScale_ = s; }
  Vec3 position() const;
  void setPosition(const Vec3& world);
  float rotation() const;
  void setRotation(float worldDegrees);
  Vec3 lossyScale() const;
  /// Turns a point of this object's local space into world space.
  Vec3 transformPoint(const Vec3& local) const;
  /// Rotates about z by degrees.
  void rotate(float degrees) { localRotation_ += degrees; }

  GameObject* parent() const { return parent_; }
  /// Appends this object to parent's children (nullptr: to the scene's roots).
  void setParent(GameObject* parent, bool keepWorldPosition = true);
  const std::vector<GameObject*>& children() const { return children_; }
  size_t childCount() const { return children_.size(); }
  GameObject* child(size_t index) const {
    return index < children_.size() ? children_[index] : nullptr;
  }
  /// The first descendant (depth first) with that name, or nullptr.
  GameObject* find(const std::string& name) const;

  template <class T, class... Args>
  T* addComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    attach(std::move(c));
    return raw;
  }
  template <class T>
  T* getComponent() const {
    for (auto& c : components_)
      if (!c->destroyed_)
        if (auto* t = ComponentKinds::cast<T>(c.get(), c->kind_)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> getComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (!c->destroyed_)
        if (auto* t = ComponentKinds::cast<T>(c.get(), c->kind_)) out.push_back(t);
    return out;
  }
  /// Depth first over this object and its descendants, in hierarchy order.
  template <class T>
  std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    collect<T>(out, includeInactive);
    return out;
  }
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const {
    auto v = getComponentsInChildren<T>(includeInactive);
    return v.empty() ? nullptr : v.front();
  }
  template <class T>
  T* getComponentInParent() const {
    for (const GameObject* o = this; o; o = o->parent_)
      if (auto* t = o->getComponent<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

 private:
  friend class Scene;
  friend class Component;
  GameObject(Scene& scene, std::string name);
  void attach(std::unique_ptr<Component> c);
  template <class T>
  void collect(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (auto& c : components_)
      if (!c->destroyed_)
        if (auto* t = ComponentKinds::cast<T>(c.get(), c->kind_)) out.push_back(t);
    for (auto* ch : children_) ch->collect(out, includeInactive);
  }
  void refreshActive(bool parentActive);

  Scene* scene_;
  std::string name_;
  std::string tag_ = "Untagged";
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool born_ = false;  // template copies stay unborn until instantiated
  bool destroying_ = false;
  Vec3 localPosition_;
  float localRotation_ = 0.0f;
  Vec3 localScale_{1.0f, 1.0f, 1.0f};
  GameObject* parent_ = nullptr;
  std::vector<GameObject*> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* Component::getComponent() const {
  return object_->getComponent<T>();
}

// Here, with the object it reads: the scene asks it of every component, several times a frame.
inline bool Component::isActiveAndEnabled() const {
  return enabled_ && !destroyed_ && object_->activeInHierarchy();
}

}  // namespace nimbrel::platform
