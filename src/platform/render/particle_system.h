#pragma once

#include <compare>
#include <cstdint>
#include <vector>

#include "platform/base/image.h"
#include "platform/base/math.h"
#include "platform/render/drawable.h"
#include "platform/scene/component.h"
#include "platform/scene/object.h"

namespace nimbrel::platform {

class Collider;

/// A colour of a gradient at a time in [0, 1]; its alpha is ignored (alpha keys give alpha).
struct GradientColorKey {
  Color color;
  float time = 0.0f;
  friend bool operator==(const GradientColorKey&, const GradientColorKey&) = default;
};

/// An opacity of a gradient at a time in [0, 1].
struct GradientAlphaKey {
  float alpha = 1.0f;
  float time = 0.0f;
  friend bool operator==(const GradientAlphaKey&, const GradientAlphaKey&) = default;
};

/// A colour over a fraction in [0, 1]: colour keys and alpha keys, each blended linearly
/// between neighbours and held past the first and last key.
class Gradient {
 public:
  Gradient() = default;
  /// Keys may come in any order; they are sorted by time.
  Gradient(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys);
  void setKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys);
  const std::vector<GradientColorKey>& colorKeys() const { return colorKeys_; }
  const std::vector<GradientAlphaKey>& alphaKeys() const { return alphaKeys_; }
  /// The colour at t (clamped to [0, 1]); opaque white where a kind of key is missing.
  Color evaluate(float t) const;
  friend bool operator==(const Gradient&, const Gradient&) = default;

 private:
  std::vector<GradientColorKey> colorKeys_;
  std::vector<GradientAlphaKey> alphaKeys_;
};

/// A value drawn uniformly from [min, max] for each new particle.
struct FloatRange {
  FloatRange(float v = 0.0f) : min(v), max(v) {}  // NOLINT: a constant converts implicitly
  FloatRange(float lo, float hi) : min(lo), max(hi) {}
  float min;
  float max;
};

/// count particles at time (seconds into each cycle), cycles times every interval (0: until the
/// cycle ends).
struct ParticleBurst {
  float time = 0.0f;
  int32_t count = 10;
  int32_t cycles = 1;
  float interval = 0.01f;
};

/// One live particle. position, size, color and rotation are what the renderer draws: world
/// position, diameter in world units, colour, degrees about z.
struct Particle {
  Vec3 position;
  float size = 1.0f;
  Color color;
  float rotation = 0.0f;
  // Simulation: in the emitter's space when it simulates locally, else in the world.
  Vec3 simPosition;
  Vec3 velocity;
  float angularVelocity = 0.0f;
  float age = 0.0f;
  float lifetime = 1.0f;
  float startSize = 1.0f;
  Color startColor;
  uint32_t id = 0;  // unique among its system's particles
  // The first colliders it hit (slot and generation); the system keeps any more.
  static constexpr int kInlineHits = 4;
  struct Hit {
    uint32_t slot = 0;
    uint32_t generation = 0;
  };
  Hit hits[kInlineHits];
  uint8_t hitCount = 0;
  bool moreHits = false;
};

/// A particle effect: emits particles over time and in bursts from a point, circle or cone,
/// moves them under gravity, fades them through a gradient and, with collision on, reports the
/// trigger colliders they touch to its object's components through onParticleCollision.
class ParticleSystem : public Drawable {
 public:
  ParticleSystem() : Drawable(Kind::Particles) {}
  enum class EmitterShape { Point, Circle, Cone };
  enum class SimulationSpace { Local, World };

  float duration = 5.0f;  // seconds of one emission cycle
  bool loop = true;
  /// Plays before the first frame of the object and whenever it is enabled again.
  bool playOnAwake = true;
  int32_t maxParticles = 1000;
  FloatRange startLifetime{5.0f};
  FloatRange startSpeed{5.0f};
  FloatRange startSize{1.0f};
  FloatRange startRotation{0.0f};    // degrees
  FloatRange angularVelocity{0.0f};  // degrees per second
  Color startColor;
  Vec2 gravity;  // world units per second squared
  SimulationSpace simulationSpace = SimulationSpace::Local;
  /// Real time instead of game time: particles keep moving while the time scale is 0.
  bool useUnscaledTime = false;

  float rateOverTime = 10.0f;  // particles per second
  std::vector<ParticleBurst> bursts;

  // Shape, in the emitter's space. Point: every direction. Circle: from a disc of `radius`,
  // outward. Cone: from a segment `radius` wide, within `coneAngle` of `coneDirection`.
  EmitterShape shape = EmitterShape::Cone;
  float radius = 0.0f;
  float coneAngle = 25.0f;      // degrees either side of the direction
  float coneDirection = 90.0f;  // degrees from +x; 90 emits along +y

  // Over lifetime: size multiplier from start to end, colour multiplied by the gradient.
  float sizeOverLifetimeStart = 1.0f;
  float sizeOverLifetimeEnd = 1.0f;
  Gradient colorOverLifetime;

  SpritePtr sprite;  // empty: a soft dot

  // Collision with trigger colliders whose category is in collisionMask.
  bool collision = false;
  uint16_t collisionMask = 0xffff;
  /// A hit kills the particle; otherwise a particle reports each collider once.
  bool killOnCollision = true;

  /// Starts emitting from the beginning of the cycle; nothing happens while already emitting.
  void play();
  /// Stops emitting; the live particles finish their lives unless clearParticles.
  void stop(bool clearParticles = false);
  /// Removes every live particle.
  void clear();
  /// Emits count particles now, playing or not.
  void emit(int32_t count);

  bool isPlaying() const { return playing_; }
  bool isEmitting() const { return emitting_; }
  /// Seconds into the current emission cycle.
  float time() const { return float(cycleTime_); }
  int32_t particleCount() const { return int32_t(particles_.size()); }
  /// The live particles, oldest first.
  const std::vector<Particle>& particles() const { return particles_; }

  void start() override;
  void onEnable() override;
  void onDisable() override;
  void update() override;

 private:
  struct Frame {
    Vec3 position;
    Vec3 scale;
    float cos = 1.0f;
    float sin = 0.0f;
    Vec3 toWorld(const Vec3& local) const;
    Vec3 rotate(const Vec3& v) const;
  };
  Frame emitterFrame() const;
  void reserve();
  void simulate(float dt, const Frame& frame);
  void advanceEmission(float dt, const Frame& frame);
  void emitSpan(double from, double to, const Frame& frame);
  void spawn(int32_t count, const Frame& frame);
  void spawnOne(const Frame& frame);
  void collide();
  bool remembers(const Particle& p, const Collider& c) const;
  void remember(Particle& p, const Collider& c);
  void dispatchHits();
  void removeDead();

  struct HitRecord {
    uint32_t particle;
    uint32_t slot;
    uint32_t generation;
    auto operator<=>(const HitRecord&) const = default;
  };

  std::vector<Particle> particles_;
  std::vector<HitRecord> moreHits_;           // sorted; hits past a particle's own few
  std::vector<uint32_t> deadIds_;             // scratch: particles whose records go
  std::vector<Collider*> touched_;            // scratch for the physics query
  std::vector<Ref<GameObject>> pendingHits_;  // hits found this frame, reported after the pass
  double cycleTime_ = 0.0;
  uint32_t nextId_ = 0;
  bool started_ = false;
  bool playing_ = false;
  bool emitting_ = false;
};

}  // namespace nimbrel::platform
