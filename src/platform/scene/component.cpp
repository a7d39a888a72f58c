/*
 * Forwards a component's calls to its object, which holds the transform, and to its scene, which
 * handles activation and routines. All of it needs object_, which is set when the component is
 * attached.
 */
#include "platform/scene/component.h"

#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"

namespace nimbrel::platform {

Scene& Component::scene() const {
  return object_->scene();
}

void Component::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // On an unborn, inactive or destroyed component only the flag changes.
  if (!object_->born_ || !object_->activeInHierarchy() || destroyed_) return;
  if (enabled)
    scene().activate(*this);
  else
    scene().deactivate(*this);
}

Vec3 Component::position() const {
  return object_->position();
}
void Component::setPosition(const Vec3& p) {
  object_->setPosition(p);
}

RoutineHandle Component::startRoutine(Routine r) {
  // The caller gets an empty handle and r is discarded without running.
  if (!object_->activeInHierarchy() || destroyed_) return {};
  return scene().routines().start(*this, std::move(r));
}

void Component::stopRoutine(const RoutineHandle& h) {
  scene().routines().stop(h);
}

void Component::stopAllRoutines() {
  scene().routines().stopAll(*this);
}

}  // namespace nimbrel::platform
