#pragma once

#include <cmath>
#include <cstdint>

namespace nimbrel::platform {

/// A 2D vector of 32-bit floats.
struct Vec2 {
  float x = 0.0f;
  float y = 0.0f;
  friend bool operator==(const Vec2&, const Vec2&) = default;
};

/// A 3D vector of 32-bit floats: world positions, directions, scales.
struct Vec3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vec3 operator-() const { return {-x, -y, -z}; }
  Vec3& operator+=(const Vec3& o) { return *this = *this + o; }
  Vec3& operator-=(const Vec3& o) { return *this = *this - o; }
  friend bool operator==(const Vec3&, const Vec3&) = default;

  float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
  /// The unit vector, or zero for a vector too short to normalise.
  Vec3 normalized() const {
    float m = magnitude();
    return m > 1e-5f ? *this / m : Vec3{};
  }
  static float distance(const Vec3& a, const Vec3& b) { return (a - b).magnitude(); }
  /// Distance in the x-y plane, depth ignored.
  static float distance2d(const Vec3& a, const Vec3& b) {
    float dx = a.x - b.x;
    float dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
  }
  /// Linear interpolation with the fraction clamped to [0, 1].
  static Vec3 lerp(const Vec3& a, const Vec3& b, float t);
  /// Moves from current toward target by at most maxDelta, never past the target.
  static Vec3 moveTowards(const Vec3& current, const Vec3& target, float maxDelta);
  /// Critically damped smoothing toward target, without a speed limit.
  static Vec3 smoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime,
                         float deltaTime);
};

/// A colour with float channels in [0, 1].
struct Color {
  float r = 1.0f;
  float g = 1.0f;
  float b = 1.0f;
  float a = 1.0f;
  friend bool operator==(const Color&, const Color&) = default;
  static Color rgba8(int r, int g, int b, int a = 255) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
  }
  static Color lerp(const Color& a, const Color& b, float t);
};

/// Clamps to [0, 1].
inline float clamp01(float v) {
  return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

}  // namespace nimbrel::platform
