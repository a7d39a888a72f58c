/*
 * Forwards each static clock call to the current scene's TimeState, looked up anew every time.
 */
#include "platform/scene/time.h"

#include "platform/scene/scene.h"

namespace nimbrel::platform {

namespace {
TimeState& state() {
  // Stands in while no scene is current; a time scale set then stays here and reaches no scene.
  static TimeState none;
  Scene* s = Scene::current();
  return s ? s->time() : none;
}
}  // namespace

float Time::deltaTime() {
  return state().deltaTime;
}
float Time::unscaledDeltaTime() {
  return state().unscaledDeltaTime;
}
double Time::time() {
  return state().time;
}
double Time::realtime() {
  return state().realtime;
}
float Time::timeScale() {
  return state().timeScale;
}
void Time::setTimeScale(float scale) {
  // A negative scale is stored as 0: -0.5 pauses game time.
  state().timeScale = scale < 0.0f ? 0.0f : scale;
}
float Time::fixedDeltaTime() {
  return state().fixedDeltaTime;
}
int64_t Time::frameCount() {
  return state().frameCount;
}

}  // namespace nimbrel::platform
