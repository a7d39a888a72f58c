#pragma once

#include "platform/base/math.h"
#include "platform/scene/component.h"

namespace nimbrel::platform {

/// An orthographic camera looking along +z. The scene's main camera is the first one made.
class Camera : public Component {
 public:
  float orthographicSize = 5.0f;  // half the view height in world units
  Color backgroundColor{0.0f, 0.0f, 0.0f, 1.0f};

  /// The point at screen (x, y) (origin bottom left) and depth z in front of the camera.
  Vec3 screenToWorld(const Vec3& screen) const;
  /// The world point's screen position (origin bottom left).
  Vec2 worldToScreen(const Vec3& world) const;
  float viewHeight() const { return orthographicSize * 2.0f; }
  float viewWidth() const;
  /// The camera's position with the shake applied, as drawing sees it.
  Vec3 viewPosition() const;
  void setShakeOffset(const Vec3& o) { shakeOffset_ = o; }

  static Camera* main();

  void awake() override;
  void onDestroy() override;

 private:
  Vec3 shakeOffset_;
};

/// Camera shake asked for by amplitude, frequency and duration; the newest request wins when
/// it is stronger than what is left of the running one.
class CameraShake : public Component {
 public:
  void shake(float amplitude, float frequency, float duration);
  void lateUpdate() override;
  float currentAmplitude() const;

 private:
  float amplitude_ = 0.0f;
  float frequency_ = 0.0f;
  float duration_ = 0.0f;
  float elapsed_ = 0.0f;
  float phase_ = 0.0f;
};

}  // namespace nimbrel::platform
