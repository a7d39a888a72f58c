#pragma once

#include <cstdint>

#include "platform/base/math.h"
#include "platform/scene/object.h"
#include "platform/scene/routine.h"

namespace nimbrel::platform {

class GameObject;
class Scene;

/// Base of all behaviour: owned by its scene object, called back by the scene.
/// Callbacks run only while the component is enabled and its object is active in the scene,
/// except awake (once, when the object first becomes active) and onDestroy.
class Component : public Object {
 public:
  ~Component() override = default;

  GameObject& gameObject() const { return *object_; }
  Scene& scene() const;
  bool enabled() const { return enabled_; }
  /// Enables or disables; onEnable/onDisable follow when the object is active.
  void setEnabled(bool enabled);
  bool isActiveAndEnabled() const;

  /// Convenience for the object's world position.
  Vec3 position() const;
  void setPosition(const Vec3& p);

  /// Starts a routine owned by this component; nothing starts while the object is inactive.
  RoutineHandle startRoutine(Routine r);
  void stopRoutine(const RoutineHandle& h);
  void stopAllRoutines();

  template <class T>
  T* getComponent() const;

  // Engine callbacks.
  virtual void awake() {}
  virtual void onEnable() {}
  virtual void start() {}
  // A class without one of these of its own is not called for it again: most have none,
  // and the scene goes over every component for each, every frame.
  virtual void update() { updates_ = false; }
  virtual void fixedUpdate() { fixedUpdates_ = false; }
  /// After the routines of the frame, before drawing.
  virtual void lateUpdate() { lateUpdates_ = false; }
  virtual void onDisable() {}
  virtual void onDestroy() {}
  virtual void onTriggerEnter(GameObject& /*other*/) {}
  virtual void onTriggerStay(GameObject& /*other*/) {}
  virtual void onParticleCollision(GameObject& /*other*/) {}
  virtual void onApplicationFocus(bool /*hasFocus*/) {}
  /// UI pointer events on the object's raycast target; return true when handled.
  virtual bool onPointerDown() { return false; }
  virtual bool onPointerClick() { return false; }

 private:
  friend class GameObject;
  friend class Scene;
  GameObject* object_ = nullptr;
  uint32_t kind_ = 0;  // see ComponentKinds
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enableCalled_ = false;  // onEnable delivered and not yet matched by onDisable
  bool destroyed_ = false;
  bool updates_ = true;
  bool fixedUpdates_ = true;
  bool lateUpdates_ = true;
};

}  // namespace nimbrel::platform

// Component::getComponent and isActiveAndEnabled are defined with GameObject; every user of a
// component gets them.
#include "platform/scene/game_object.h"  // IWYU pragma: export
