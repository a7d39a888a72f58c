/*
 * Maps between screen pixels and world units for an orthographic view, and works out a fading
 * shake. Both conversions use the object's plain position, so a shake moves what viewPosition
 * returns but not where a screen point lands in the world. CameraShake hands its offset to the
 * Camera on the same object in lateUpdate.
 */
#include "platform/scene/camera.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"

namespace nimbrel::platform {

namespace {
// Stays with the first camera to awake until that one's onDestroy; another takes over only by
// awaking after that.
Ref<Camera> mainCamera;
}  // namespace

Camera* Camera::main() {
  return mainCamera.get();
}

void Camera::awake() {
  if (!mainCamera) mainCamera = this;
}

void Camera::onDestroy() {
  if (mainCamera == this) mainCamera.reset();
}

float Camera::viewWidth() const {
  return viewHeight() * float(Screen::width()) / float(std::max(1, Screen::height()));
}

Vec3 Camera::viewPosition() const {
  return gameObject().position() + shakeOffset_;
}

Vec3 Camera::screenToWorld(const Vec3& screen) const {
  Vec3 c = gameObject().position();
  float w = float(std::max(1, Screen::width()));
  float h = float(std::max(1, Screen::height()));
  // Pixels 0 to w become -1 to 1, then scale by half the view: at w 800 and view width 16, x 600
  // gives 0.5, so 4 units right of centre.
  float x = (screen.x / w * 2.0f - 1.0f) * viewWidth() * 0.5f;
  float y = (screen.y / h * 2.0f - 1.0f) * orthographicSize;
  return {c.x + x, c.y + y, c.z + screen.z};
}

Vec2 Camera::worldToScreen(const Vec3& world) const {
  Vec3 c = gameObject().position();
  float w = float(Screen::width());
  float h = float(Screen::height());
  return {((world.x - c.x) / (viewWidth() * 0.5f) + 1.0f) * 0.5f * w,
          ((world.y - c.y) / orthographicSize + 1.0f) * 0.5f * h};
}

void CameraShake::shake(float amplitude, float frequency, float duration) {
  if (duration <= 0.0f) return;
  // The fade counts here: amplitude 2 halfway through its duration has 1 left, so a request of 0.8
  // is dropped and one of 1 restarts the clock.
  if (amplitude < currentAmplitude()) return;
  amplitude_ = amplitude;
  frequency_ = frequency;
  duration_ = duration;
  elapsed_ = 0.0f;
}

float CameraShake::currentAmplitude() const {
  if (elapsed_ >= duration_ || duration_ <= 0.0f) return 0.0f;
  return amplitude_ * (1.0f - elapsed_ / duration_);
}

// Runs on real time so that a shake started just before a pause still settles.
void CameraShake::lateUpdate() {
  auto* cam = getComponent<Camera>();
  if (!cam) return;
  float a = currentAmplitude();
  if (a <= 0.0f) {
    // Without this the last offset would stay on the camera after the shake ends.
    cam->setShakeOffset({});
    return;
  }
  elapsed_ += Time::unscaledDeltaTime();
  phase_ += Time::unscaledDeltaTime() * frequency_ * 6.2831853f;
  // Two incommensurate waves per axis read as noise rather than a wobble.
  float x = std::sin(phase_) * 0.6f + std::sin(phase_ * 2.31f + 1.7f) * 0.4f;
  float y = std::cos(phase_ * 1.13f + 0.4f) * 0.6f + std::sin(phase_ * 2.87f) * 0.4f;
  // The wave weights add up to 1, so the offset on each axis stays within a quarter of the
  // amplitude.
  cam->setShakeOffset({x * a * 0.25f, y * a * 0.25f, 0.0f});
}

}  // namespace nimbrel::platform
