/*
 * Emits particles, moves them, tests them against colliders and reports the hits. A frame's update
 * keeps a fixed order: existing particles age and move, new ones spawn, hits are gathered, and
 * callbacks run last. emitting_ means that new particles are being made over time, while playing_
 * outlasts it until the live ones are gone. Timed emission and emit() both end in spawn(), which
 * holds the total to maxParticles. A particle carries a simulation position in the chosen space
 * and a world position derived from it, which the collision test uses.
 */
#include "platform/render/particle_system.h"

#include <algorithm>
#include <cmath>

#include "platform/base/random.h"
#include "platform/scene/collider.h"
#include "platform/scene/game_object.h"
#include "platform/scene/physics_world.h"
#include "platform/scene/scene.h"

namespace nimbrel::platform {

namespace {

constexpr float kDegToRad = 3.14159265358979f / 180.0f;
// A frame far longer than a loop's duration emits at most this many cycles.
constexpr int kMaxCyclesPerFrame = 16;

// Linear blend between the keys around t, holding the first and last key's value outside.
template <class Key, class Get>
float sampleKeys(const std::vector<Key>& keys, float t, Get get) {
  // The list must hold at least one key; evaluate() checks that before calling.
  if (t <= keys.front().time) return get(keys.front());
  if (t >= keys.back().time) return get(keys.back());
  // Past the two checks t lies strictly between the first and last time, so the search ends inside
  // the list. With keys at 0, 0.5 and 1, t = 0.75 blends the last two with f = 0.5.
  size_t i = 1;
  while (keys[i].time < t) ++i;
  const Key& a = keys[i - 1];
  const Key& b = keys[i];
  float span = b.time - a.time;
  float f = span > 0.0f ? (t - a.time) / span : 1.0f;
  return get(a) + (get(b) - get(a)) * f;
}

Color multiply(const Color& a, const Color& b) {
  return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

float draw(Random& rng, const FloatRange& r) {
  // A constant range takes no number from the generator, so turning a constant into a range shifts
  // the random values drawn after it.
  return r.min == r.max ? r.min : rng.range(r.min, r.max);
}

Vec3 direction(float degrees) {
  float rad = degrees * kDegToRad;
  return {std::cos(rad), std::sin(rad), 0.0f};
}

// Negated so that a NaN age or lifetime counts as dead instead of living forever.
bool dead(const Particle& p) {
  return !(p.age < p.lifetime);
}

}  // namespace

Gradient::Gradient(std::vector<GradientColorKey> colorKeys,
                   std::vector<GradientAlphaKey> alphaKeys) {
  setKeys(std::move(colorKeys), std::move(alphaKeys));
}

void Gradient::setKeys(std::vector<GradientColorKey> colorKeys,
                       std::vector<GradientAlphaKey> alphaKeys) {
  // The sort is stable, so two keys at the same time keep the order given and form a hard step
  // from the first to the second.
  auto byTime = [](const auto& a, const auto& b) { return a.time < b.time; };
  std::stable_sort(colorKeys.begin(), colorKeys.end(), byTime);
  std::stable_sort(alphaKeys.begin(), alphaKeys.end(), byTime);
  colorKeys_ = std::move(colorKeys);
  alphaKeys_ = std::move(alphaKeys);
}

Color Gradient::evaluate(float t) const {
  t = clamp01(t);
  Color c{1.0f, 1.0f, 1.0f, 1.0f};
  if (!colorKeys_.empty()) {
    c.r = sampleKeys(colorKeys_, t, [](const GradientColorKey& k) { return k.color.r; });
    c.g = sampleKeys(colorKeys_, t, [](const GradientColorKey& k) { return k.color.g; });
    c.b = sampleKeys(colorKeys_, t, [](const GradientColorKey& k) { return k.color.b; });
  }
  if (!alphaKeys_.empty())
    c.a = sampleKeys(alphaKeys_, t, [](const GradientAlphaKey& k) { return k.alpha; });
  return c;
}

Vec3 ParticleSystem::Frame::rotate(const Vec3& v) const {
  return {v.x * cos - v.y * sin, v.x * sin + v.y * cos, v.z};
}

// Scales, then rotates, then moves. With scale 2, a turn of 90 degrees and position (10, 0), local
// (1, 0) becomes (2, 0), then (0, 2), then (10, 2).
Vec3 ParticleSystem::Frame::toWorld(const Vec3& local) const {
  return position + rotate({local.x * scale.x, local.y * scale.y, local.z * scale.z});
}

ParticleSystem::Frame ParticleSystem::emitterFrame() const {
  const GameObject& o = gameObject();
  float rad = o.rotation() * kDegToRad;
  return {o.position(), o.lossyScale(), std::cos(rad), std::sin(rad)};
}

void ParticleSystem::play() {
  if (emitting_) return;
  cycleTime_ = 0.0;
  playing_ = true;
  emitting_ = true;
}

void ParticleSystem::stop(bool clearParticles) {
  emitting_ = false;
  if (clearParticles) clear();
  // While particles remain, playing_ stays true, and update() clears it once the last one is gone.
  playing_ = !particles_.empty();
}

void ParticleSystem::clear() {
  particles_.clear();
}

void ParticleSystem::emit(int32_t count) {
  reserve();
  spawn(count, emitterFrame());
}

// The first play waits for start, so that code adding the component can still set its fields.
void ParticleSystem::start() {
  started_ = true;
  if (playOnAwake) play();
}

void ParticleSystem::onEnable() {
  // An enable before start() does nothing here; start() makes the first play itself.
  if (started_ && playOnAwake) play();
}

void ParticleSystem::onDisable() {
  emitting_ = false;
  playing_ = false;
  clear();
  pendingHits_.clear();
}

void ParticleSystem::update() {
  if (!playing_ && particles_.empty()) return;
  const TimeState& clock = scene().time();
  const float dt = useUnscaledTime ? clock.unscaledDeltaTime : clock.deltaTime;
  const Frame frame = emitterFrame();
  // Reserving ahead of any spawn lets the list fill to maxParticles without reallocating.
  // Simulation runs before emission, so a new particle keeps its spawn position and age 0 for this
  // frame.
  reserve();
  // With no time passing the particles stand still; world positions still follow the emitter.
  simulate(dt, frame);
  if (dt > 0.0f) {
    advanceEmission(dt, frame);
    if (collision) collide();
  }
  if (!emitting_ && particles_.empty()) playing_ = false;
  dispatchHits();
}

void ParticleSystem::reserve() {
  size_t cap = size_t(std::max(0, maxParticles));
  if (particles_.capacity() < cap) particles_.reserve(cap);
}

void ParticleSystem::simulate(float dt, const Frame& frame) {
  const bool local = simulationSpace == SimulationSpace::Local;
  for (Particle& p : particles_) {
    p.age += dt;
    if (dead(p)) continue;
    p.velocity.x += gravity.x * dt;
    p.velocity.y += gravity.y * dt;
    p.simPosition += p.velocity * dt;
    p.rotation += p.angularVelocity * dt;
    // The dead check above guarantees age < lifetime, so t stays below 1. A start size of 2
    // shrinking from 1 to 0 is 1.5 at a quarter of the lifetime.
    float t = p.age / p.lifetime;
    p.size =
        p.startSize * (sizeOverLifetimeStart + (sizeOverLifetimeEnd - sizeOverLifetimeStart) * t);
    p.color = multiply(p.startColor, colorOverLifetime.evaluate(t));
    p.position = local ? frame.toWorld(p.simPosition) : p.simPosition;
  }
  removeDead();
}

// Splits the frame at cycle ends. With duration 1, cycle time 0.9 and dt 0.3, a looping system
// emits for 0.9 to 1, then for 0 to 0.2. The cycle cap also ends the loop when duration is 0 and
// no time would be used up; time left after the cap is dropped.
void ParticleSystem::advanceEmission(float dt, const Frame& frame) {
  double remaining = double(dt);
  for (int cycles = 0; emitting_ && remaining > 0.0 && cycles < kMaxCyclesPerFrame; ++cycles) {
    double left = double(duration) - cycleTime_;
    if (remaining < left) {
      emitSpan(cycleTime_, cycleTime_ + remaining, frame);
      cycleTime_ += remaining;
      return;
    }
    emitSpan(cycleTime_, double(duration), frame);
    remaining -= std::max(left, 0.0);
    if (loop) {
      cycleTime_ = 0.0;
    } else {
      cycleTime_ = double(duration);
      emitting_ = false;
    }
  }
}

// Counts from the cycle's start so that a steady rate emits exactly rate x seconds.
void ParticleSystem::emitSpan(double from, double to, const Frame& frame) {
  if (!(to > from)) return;
  const double rate = std::max(0.0, double(rateOverTime));
  // Differences of floors carry fractions from frame to frame: at rate 10, the span 0.05 to 0.25
  // gives floor(2.5) - floor(0.5) = 2.
  int64_t n = int64_t(std::floor(rate * to) - std::floor(rate * from));
  for (const ParticleBurst& b : bursts) {
    // Without an interval the repeats would share one moment, so a burst of 3 cycles fires once.
    int32_t cycles = b.interval > 0.0f ? b.cycles : std::min(b.cycles, 1);
    for (int32_t k = 0; cycles <= 0 || k < cycles; ++k) {
      double at = double(b.time) + double(k) * double(b.interval);
      if (at >= double(duration) || at >= to) break;
      // A burst belongs to the span that includes its time at the start but not at the end, so
      // adjoining spans never fire it twice.
      if (at >= from) n += std::max(0, b.count);
    }
  }
  // The cap is applied in 64 bits, before narrowing, so a huge count cannot overflow.
  spawn(int32_t(std::min<int64_t>(n, maxParticles)), frame);
}

void ParticleSystem::spawn(int32_t count, const Frame& frame) {
  // With 990 of 1000 alive, a request for 25 spawns 10 and the rest are dropped, not postponed.
  int32_t room = std::max(0, maxParticles - int32_t(particles_.size()));
  for (int32_t i = std::min(count, room); i > 0; --i) spawnOne(frame);
}

void ParticleSystem::spawnOne(const Frame& frame) {
  Random& rng = scene().random();
  Particle p;
  p.id = nextId_++;
  p.lifetime = draw(rng, startLifetime);
  float speed = draw(rng, startSpeed);
  p.startSize = draw(rng, startSize);
  p.rotation = draw(rng, startRotation);
  p.angularVelocity = draw(rng, angularVelocity);
  p.startColor = startColor;
  Vec3 at;
  Vec3 dir;
  if (shape == EmitterShape::Point) {
    dir = direction(rng.range(0.0f, 360.0f));
  } else if (shape == EmitterShape::Circle) {
    dir = direction(rng.range(0.0f, 360.0f));
    // The square root spreads particles evenly over the disc: half the radius encloses a quarter
    // of the area, and a random value of 0.25 gives exactly that radius.
    at = dir * (radius * std::sqrt(rng.value()));
  } else {
    dir = direction(coneDirection + rng.range(-coneAngle, coneAngle));
    if (radius > 0.0f) at = direction(coneDirection + 90.0f) * rng.range(-radius, radius);
  }
  const bool local = simulationSpace == SimulationSpace::Local;
  p.simPosition = local ? at : frame.toWorld(at);
  // A world-space velocity is turned by the emitter but not scaled. In local space the scale
  // applies later, when toWorld() converts the position, so it stretches the motion too.
  p.velocity = (local ? dir : frame.rotate(dir)) * speed;
  p.position = local ? frame.toWorld(at) : p.simPosition;
  p.size = p.startSize * sizeOverLifetimeStart;
  p.color = multiply(p.startColor, colorOverLifetime.evaluate(0.0f));
  particles_.push_back(p);
}

void ParticleSystem::collide() {
  PhysicsWorld* world = scene().physics();
  if (!world) return;
  for (Particle& p : particles_) {
    world->queryCircle({p.position.x, p.position.y}, p.size * 0.5f, collisionMask, touched_);
    for (Collider* c : touched_) {
      if (remembers(p, *c)) continue;
      pendingHits_.push_back(&c->gameObject());
      if (killOnCollision) {
        // Ending the life here only marks the particle, because erasing would disturb the loop
        // over particles_. The break limits it to one reported hit.
        p.age = p.lifetime;
        break;
      }
      remember(p, *c);
    }
  }
  touched_.clear();
  removeDead();
}

bool ParticleSystem::remembers(const Particle& p, const Collider& c) const {
  for (int i = 0; i < p.hitCount; ++i)
    if (p.hits[i].slot == c.slot() && p.hits[i].generation == c.generation()) return true;
  return p.moreHits && std::binary_search(moreHits_.begin(), moreHits_.end(),
                                          HitRecord{p.id, c.slot(), c.generation()});
}

void ParticleSystem::remember(Particle& p, const Collider& c) {
  if (p.hitCount < Particle::kInlineHits) {
    p.hits[p.hitCount++] = {c.slot(), c.generation()};
    return;
  }
  HitRecord r{p.id, c.slot(), c.generation()};
  // Inserting in order keeps the list sorted by particle, slot and generation, which the binary
  // search in remembers() needs.
  moreHits_.insert(std::lower_bound(moreHits_.begin(), moreHits_.end(), r), r);
  p.moreHits = true;
}

// After the particle pass, so that callbacks may emit, clear or deactivate freely.
void ParticleSystem::dispatchHits() {
  GameObject& self = gameObject();
  // Both loops use indices and read the size again each round, because a callback may change the
  // lists; onDisable(), for one, empties pendingHits_, which ends the outer loop.
  for (size_t h = 0; h < pendingHits_.size(); ++h) {
    GameObject* other = pendingHits_[h].get();
    if (!other || !other->activeInHierarchy()) continue;
    const auto& components = self.components();
    for (size_t k = 0; k < components.size() && self.activeInHierarchy(); ++k) {
      Component* c = components[k].get();
      if (c->isActiveAndEnabled()) c->onParticleCollision(*other);
    }
  }
  pendingHits_.clear();
}

void ParticleSystem::removeDead() {
  std::erase_if(particles_, dead);
}

}  // namespace nimbrel::platform
