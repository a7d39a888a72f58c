/*
 * Component-wise interpolation and motion for vectors and colours. Both lerps clamp their fraction
 * before using it, moveTowards takes one bounded step, and smoothDamp carries its motion from call
 * to call in the caller's velocity, so the same variable must be passed each frame.
 */
#include "platform/base/math.h"

#include <algorithm>

namespace nimbrel::platform {

Vec3 Vec3::lerp(const Vec3& a, const Vec3& b, float t) {
  t = clamp01(t);
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

Vec3 Vec3::moveTowards(const Vec3& current, const Vec3& target, float maxDelta) {
  Vec3 d = target - current;
  float sq = d.x * d.x + d.y * d.y + d.z * d.z;
  // The zero test keeps the division by dist below from seeing 0. With d = (3, 4, 0) and maxDelta
  // 2, sq is 25 against 4, so the step is (1.2, 1.6, 0).
  if (sq == 0.0f || (maxDelta >= 0.0f && sq <= maxDelta * maxDelta)) return target;
  float dist = std::sqrt(sq);
  return current + d / dist * maxDelta;
}

// The usual game-engine smooth damp: a critically damped spring solved with a cheap
// exponential approximation, with the overshoot guard that stops it passing the goal.
Vec3 Vec3::smoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime,
                      float deltaTime) {
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2.0f / smoothTime;
  float x = omega * deltaTime;
  float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  Vec3 change = current - target;
  Vec3 temp = (velocity + change * omega) * deltaTime;
  velocity = (velocity - temp * omega) * exp;
  Vec3 output = target + (change + temp) * exp;
  Vec3 toGoal = target - current;
  Vec3 toOut = output - target;
  // A positive dot product means output lies beyond target as seen from current.
  if (toGoal.x * toOut.x + toGoal.y * toOut.y + toGoal.z * toOut.z > 0.0f) {
    output = target;
    // Output equals target by now, so this stops the motion; the floor avoids 0 / 0 when deltaTime
    // is 0.
    velocity = (output - target) / std::max(deltaTime, 1e-9f);
  }
  return output;
}

Color Color::lerp(const Color& a, const Color& b, float t) {
  t = clamp01(t);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
          a.a + (b.a - a.a) * t};
}

}  // namespace nimbrel::platform
