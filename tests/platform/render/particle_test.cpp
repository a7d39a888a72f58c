/*
 * Steps a Scene frame by frame and checks how many particles a ParticleSystem holds, where they
 * are, how they look and what they hit. Tests that emit by hand start from quietEmitter, whose
 * zero rate and long lifetime make the count depend on the test alone, and they run at least one
 * frame before calling emit. ParticleCollisionTest adds a physics world, a target and a HitLog on
 * the emitter's own object, where hits are reported.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/render/particle_system.h"
#include "platform/scene/collider.h"
#include "platform/scene/game_object.h"
#include "platform/scene/physics_world.h"
#include "platform/scene/scene.h"

namespace nimbrel::platform {
namespace {

// Frame counts below read as sixtieths of a second: 30 frames are half a second, 150 are two and a
// half.
constexpr float kFrame = 1.0f / 60.0f;

// Names every object that the emitter's particles hit.
class HitLog : public Component {
 public:
  // One entry per call, with no filtering, so a collider reported twice shows up as a duplicate
  // name.
  void onParticleCollision(GameObject& other) override { hits.push_back(other.name()); }
  std::vector<std::string> hits;
};

class ParticleSystemTest : public ::testing::Test {
 protected:
  ParticleSystemTest() : scene(Services{}) {}

  // A system that emits nothing by itself and whose particles outlive the test.
  ParticleSystem* quietEmitter(GameObject* at = nullptr) {
    // Passing an object lets a test turn it or give it other components first.
    GameObject* o = at ? at : scene.createObject("emitter");
    auto* ps = o->addComponent<ParticleSystem>();
    ps->rateOverTime = 0.0f;
    ps->startLifetime = 100.0f;
    return ps;
  }
  void frames(int n, float dt = kFrame) {
    for (int i = 0; i < n; ++i) scene.frame(dt);
  }

  Scene scene;
};

// Blended values carry float rounding, so each channel gets a small tolerance.
void expectColor(const Color& got, const Color& want) {
  EXPECT_NEAR(got.r, want.r, 1e-5f);
  EXPECT_NEAR(got.g, want.g, 1e-5f);
  EXPECT_NEAR(got.b, want.b, 1e-5f);
  EXPECT_NEAR(got.a, want.a, 1e-5f);
}

TEST(Gradient, BlendsColourAndAlphaKeysApart) {
  const Color red{1, 0, 0, 1};
  const Color blue{0, 0, 1, 1};
  // Given out of order, with an alpha on the colour keys that must not count.
  Gradient g({{blue, 1.0f}, {Color{1, 0, 0, 0.2f}, 0.0f}}, {{0.0f, 0.5f}, {1.0f, 0.0f}});
  struct Case {
    float t;
    Color want;
  };
  // An alpha key is value then time, so alpha falls from 1 at time 0 to 0 at 0.5 and stays there,
  // while the colour blends on until 1. At 0.25 the colour is a quarter of the way to blue and
  // alpha is half gone: 0.75, 0, 0.25, 0.5. Times -3 and 7 take the values of the nearest end.
  const Case cases[] = {
      {0.0f, red},
      {0.25f, {0.75f, 0, 0.25f, 0.5f}},
      {0.5f, {0.5f, 0, 0.5f, 0}},
      {1.0f, {0, 0, 1, 0}},
      {-3.0f, red},
      {7.0f, {0, 0, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    expectColor(g.evaluate(c.t), c.want);
  }
}

TEST(Gradient, HoldsOutsideItsKeysAndIsWhiteWithoutThem) {
  expectColor(Gradient().evaluate(0.3f), {1, 1, 1, 1});
  // With no alpha keys alpha stays 1, whatever the colour keys do.
  Gradient inner({{{0, 1, 0, 1}, 0.4f}, {{0, 0, 0, 1}, 0.6f}}, {});
  expectColor(inner.evaluate(0.1f), {0, 1, 0, 1});
  expectColor(inner.evaluate(0.5f), {0, 0.5f, 0, 1});
  expectColor(inner.evaluate(0.9f), {0, 0, 0, 1});
}

TEST_F(ParticleSystemTest, EmitsAtItsRateAndInBursts) {
  struct Case {
    const char* name;
    float rate;
    float duration;
    bool loop;
    std::vector<ParticleBurst> bursts;
    int32_t maxParticles;
    int frames;
    int32_t want;
  };
  // A burst is time, count, cycles, interval. {0.2, 2, 3, 0.1} fires 2 particles at 0.2, 0.3 and
  // 0.4 s, which makes 6. {0.8, 2, 5, 0.1} fires at 0.8 and 0.9 s, and the rest fall outside the
  // one-second cycle, which leaves 4. A looping burst at time 0 fires at 0, 1 and 2 s within 150
  // frames: 15.
  const Case cases[] = {
      {"one second at 10 per second", 10, 5, true, {}, 1000, 60, 10},
      {"two and a half seconds", 10, 5, true, {}, 1000, 150, 25},
      {"a loop keeps the rate across cycles", 10, 1, true, {}, 1000, 150, 25},
      {"once through a one-second cycle", 10, 1, false, {}, 1000, 150, 10},
      {"a burst each cycle of a loop", 0, 1, true, {{0.0f, 5}}, 1000, 150, 15},
      {"a burst of three cycles", 0, 1, false, {{0.2f, 2, 3, 0.1f}}, 1000, 150, 6},
      {"burst cycles past the end are dropped", 0, 1, false, {{0.8f, 2, 5, 0.1f}}, 1000, 150, 4},
      {"a burst not yet due", 0, 5, false, {{3.0f, 9}}, 1000, 150, 0},
      {"rate and burst together", 10, 1, false, {{0.5f, 4}}, 1000, 90, 14},
      {"capped by max particles", 100, 5, true, {{0.0f, 50}}, 7, 60, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene s(Services{});
    auto* ps = s.createObject("e")->addComponent<ParticleSystem>();
    // Nothing dies during the run, so the final count equals the number emitted.
    ps->startLifetime = 100.0f;
    ps->rateOverTime = c.rate;
    ps->duration = c.duration;
    ps->loop = c.loop;
    ps->bursts = c.bursts;
    ps->maxParticles = c.maxParticles;
    for (int i = 0; i < c.frames; ++i) s.frame(kFrame);
    EXPECT_EQ(ps->particleCount(), c.want);
  }
}

TEST_F(ParticleSystemTest, ParticlesEndWithTheirLifetime) {
  auto* ps = quietEmitter();
  ps->loop = false;
  ps->duration = 0.1f;
  ps->startLifetime = {0.4f, 0.6f};
  ps->bursts = {{0.0f, 20}};
  frames(20);  // 0.33 s
  EXPECT_EQ(ps->particleCount(), 20);
  frames(12);  // 0.53 s: those drawn below 0.53 s are gone
  // The bound is 0.5 rather than 0.53 to leave room for a frame of difference in when the burst
  // fires.
  for (const Particle& p : ps->particles()) EXPECT_GE(p.lifetime, 0.5f);
  EXPECT_GT(ps->particleCount(), 0);
  EXPECT_LT(ps->particleCount(), 20);
  // Emission ended at 0.1 s, but the system counts as playing while particles are alive.
  EXPECT_TRUE(ps->isPlaying());
  frames(6);  // 0.63 s
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->isPlaying()) << "a finished one-shot effect stops by itself";
}

TEST_F(ParticleSystemTest, RealTimeParticlesMoveWhileGameTimeStands) {
  for (bool unscaled : {true, false}) {
    SCOPED_TRACE(unscaled ? "real time" : "game time");
    Scene s(Services{});
    auto* ps = s.createObject("e")->addComponent<ParticleSystem>();
    ps->rateOverTime = 0.0f;
    ps->startLifetime = 100.0f;
    ps->startSpeed = 2.0f;
    ps->coneAngle = 0.0f;
    ps->useUnscaledTime = unscaled;
    s.frame(kFrame);
    ps->emit(1);
    // Time is stopped only after the particle exists, so any later movement comes from unscaled
    // time.
    s.time().timeScale = 0.0f;
    for (int i = 0; i < 30; ++i) s.frame(kFrame);
    ASSERT_EQ(ps->particleCount(), 1);
    const Vec3 p = ps->particles()[0].position;
    EXPECT_NEAR(p.x, 0.0f, 1e-5f);
    EXPECT_NEAR(p.y, unscaled ? 1.0f : 0.0f, 1e-3f) << "2 units/s for half a second";
  }
}

TEST_F(ParticleSystemTest, WorldSpaceParticlesStayWhereTheyWereEmitted) {
  for (auto space :
       {ParticleSystem::SimulationSpace::World, ParticleSystem::SimulationSpace::Local}) {
    const bool world = space == ParticleSystem::SimulationSpace::World;
    SCOPED_TRACE(world ? "world" : "local");
    Scene s(Services{});
    GameObject* o = s.createObject("e");
    auto* ps = o->addComponent<ParticleSystem>();
    ps->rateOverTime = 0.0f;
    ps->startLifetime = 100.0f;
    ps->startSpeed = 0.0f;
    ps->simulationSpace = space;
    o->setPosition({1.0f, 2.0f, 0.0f});
    s.frame(kFrame);
    ps->emit(3);
    // The emitter moves 5 units after emitting. Positions are read in world coordinates in both
    // modes, so local particles show x 6 and world ones keep x 1.
    o->setPosition({6.0f, 2.0f, 0.0f});
    s.frame(kFrame);
    for (const Particle& p : ps->particles()) {
      EXPECT_FLOAT_EQ(p.position.x, world ? 1.0f : 6.0f);
      EXPECT_FLOAT_EQ(p.position.y, 2.0f);
    }
  }
}

TEST_F(ParticleSystemTest, EmissionShapeAndEmitterRotationAimTheParticles) {
  GameObject* o = scene.createObject("e");
  o->setLocalRotation(90.0f);
  auto* ps = quietEmitter(o);
  ps->simulationSpace = ParticleSystem::SimulationSpace::World;
  ps->startSpeed = 1.0f;
  ps->coneDirection = 0.0f;  // along the emitter's x: world +y once turned
  ps->coneAngle = 10.0f;
  ps->radius = 0.5f;
  frames(1);
  ps->emit(50);
  frames(61);  // one second of flight
  ASSERT_EQ(ps->particleCount(), 50);
  for (const Particle& p : ps->particles()) {
    // After 61 frames a particle 10 degrees off the axis has risen about 1.00 and drifted about
    // 0.177, inside the limits of 0.98 and 0.18. The radius adds up to 0.5 sideways.
    EXPECT_GT(p.position.y, 0.98f);
    EXPECT_LE(std::abs(p.position.x), 0.5f + 0.18f) << "base width plus the cone's spread";
  }

  ps->clear();
  ps->shape = ParticleSystem::EmitterShape::Circle;
  ps->radius = 0.5f;
  // Without speed the particles rest where they were born, and the emitter is at the origin, so
  // their distance from it shows the spawn shape.
  ps->startSpeed = 0.0f;
  ps->emit(50);
  frames(1);
  for (const Particle& p : ps->particles())
    EXPECT_LE(std::hypot(p.position.x, p.position.y), 0.5f + 1e-5f);
}

TEST_F(ParticleSystemTest, SizeAndColourFollowTheLifetime) {
  auto* ps = quietEmitter();
  ps->startLifetime = 1.0f;
  ps->startSize = 2.0f;
  ps->sizeOverLifetimeStart = 1.0f;
  ps->sizeOverLifetimeEnd = 0.0f;
  ps->startColor = {1.0f, 0.5f, 1.0f, 1.0f};
  ps->colorOverLifetime = Gradient({{{1, 1, 1, 1}, 0.0f}, {{0, 1, 0, 1}, 1.0f}}, {{1, 0}, {0, 1}});
  frames(1);
  ps->emit(1);
  frames(30);
  ASSERT_EQ(ps->particleCount(), 1);
  // Expected values are computed from the particle's actual age, so the exact frame of its birth
  // doesn't matter. At age 0.5 the size is 2 * 0.5 = 1, and the start colour times the gradient
  // gives 0.5 in every channel.
  const Particle& p = ps->particles()[0];
  ASSERT_NEAR(p.age, 0.5f, 0.01f);
  EXPECT_NEAR(p.size, 2.0f * (1.0f - p.age), 1e-4f);
  expectColor(p.color, {1.0f - p.age, 0.5f, 1.0f - p.age, 1.0f - p.age});
}

TEST_F(ParticleSystemTest, StopPlayAndClear) {
  auto* ps = quietEmitter();
  ps->rateOverTime = 10.0f;
  frames(60);
  EXPECT_EQ(ps->particleCount(), 10);
  ps->stop();
  frames(60);
  EXPECT_EQ(ps->particleCount(), 10) << "stopped: no new ones, the old ones live on";
  EXPECT_FALSE(ps->isEmitting());
  ps->play();
  frames(30);
  EXPECT_EQ(ps->particleCount(), 15);
  ps->clear();
  EXPECT_EQ(ps->particleCount(), 0);
  ps->stop(true);
  frames(10);
  EXPECT_FALSE(ps->isPlaying());

  // Deactivated: the particles go; activated again: it plays again.
  ps->play();
  frames(30);
  ps->gameObject().setActive(false);
  EXPECT_EQ(ps->particleCount(), 0);
  ps->gameObject().setActive(true);
  frames(30);
  // Half a second at 10 per second gives 5, so none of the particles from before the deactivation
  // came back.
  EXPECT_EQ(ps->particleCount(), 5);
}

TEST_F(ParticleSystemTest, PlayOnAwakeOffWaitsForPlay) {
  auto* ps = scene.createObject("e")->addComponent<ParticleSystem>();
  ps->playOnAwake = false;  // set after adding, before the first frame
  frames(60);
  EXPECT_FALSE(ps->isPlaying());
  EXPECT_EQ(ps->particleCount(), 0);
  ps->play();
  frames(60);
  // The rate was left alone, so this also pins the default of 10 per second.
  EXPECT_EQ(ps->particleCount(), 10);
}

TEST_F(ParticleSystemTest, SameSeedSameParticles) {
  auto run = [](uint64_t seed) {
    Scene s(Services{});
    // The seed is set before the system is added, so no random draw can come ahead of it.
    s.random().setSeed(seed);
    auto* ps = s.createObject("e")->addComponent<ParticleSystem>();
    ps->startSpeed = {1.0f, 3.0f};
    ps->startSize = {0.1f, 0.3f};
    ps->shape = ParticleSystem::EmitterShape::Circle;
    ps->radius = 1.0f;
    ps->rateOverTime = 50.0f;
    for (int i = 0; i < 40; ++i) s.frame(kFrame);
    std::vector<float> out;
    for (const Particle& p : ps->particles()) {
      out.push_back(p.position.x);
      out.push_back(p.position.y);
      out.push_back(p.size);
    }
    return out;
  };
  // Floats are compared exactly: equal seeds must repeat every position and size bit for bit, in
  // the same order.
  EXPECT_EQ(run(7), run(7));
  EXPECT_NE(run(7), run(8));
}

class ParticleCollisionTest : public ParticleSystemTest {
 protected:
  ParticleCollisionTest() {
    scene.setPhysics(makeBox2dPhysicsWorld());
    target = scene.createObject("target");
    target->setPosition({0.0f, 2.0f, 0.0f});
    // The category is a bit tested against the emitter's collisionMask: 0xffff includes 2, while a
    // mask of 1 does not.
    Collider::circle(*target, 0.5f)->category = 2;
    GameObject* o = scene.createObject("emitter");
    log = o->addComponent<HitLog>();
    ps = quietEmitter(o);
    ps->simulationSpace = ParticleSystem::SimulationSpace::World;
    // At 5 units per second, 36 frames cover 3 units, past the target's far edge at y 2.5.
    ps->startSpeed = 5.0f;
    ps->startSize = 0.1f;
    ps->coneAngle = 0.0f;
    ps->collision = true;
    ps->bursts = {{0.0f, 5}};
    ps->loop = false;
  }
  GameObject* target = nullptr;
  HitLog* log = nullptr;
  ParticleSystem* ps = nullptr;
};

TEST_F(ParticleCollisionTest, HitsAreReportedToTheEmittersComponents) {
  struct Case {
    const char* name;
    bool kill;
    uint16_t mask;
    size_t hits;
    int32_t alive;
  };
  // Crossing the target takes about 12 frames, so the second case shows that an overlap lasting
  // many frames is still reported once per particle.
  const Case cases[] = {
      {"a hit kills", true, 0xffff, 5, 0},
      {"each collider once per particle", false, 0xffff, 5, 5},
      {"the mask leaves the target out", true, 1, 0, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log->hits.clear();
    ps->killOnCollision = c.kill;
    ps->collisionMask = c.mask;
    // The cases share one emitter. Stopping with true drops the survivors of the case before, and
    // play fires the burst again; otherwise the 5 left by the second case would add to the third's
    // count.
    ps->stop(true);
    ps->play();
    frames(36);  // 0.6 s: the particles have flown through where the target is
    EXPECT_EQ(log->hits, std::vector<std::string>(c.hits, "target"));
    EXPECT_EQ(ps->particleCount(), c.alive);
  }
}

TEST_F(ParticleCollisionTest, ManyCollidersAtOnceAreEachReportedOnce) {
  for (int i = 0; i < 6; ++i) {
    GameObject* o = scene.createObject("stack-" + std::to_string(i));
    // The centres span x 0 to 0.1 and each radius is 0.3, so a particle resting at the origin is
    // inside all six at once.
    o->setPosition({0.02f * float(i), 0.0f, 0.0f});
    Collider::circle(*o, 0.3f)->category = 4;
  }
  // Leaves out the fixture's target, whose category is 2.
  ps->collisionMask = 4;
  ps->killOnCollision = false;
  // Must come before the first frame, or the fixture's burst of 5 would fire too.
  ps->bursts.clear();
  ps->startSpeed = 0.0f;
  frames(2);
  ps->emit(2);
  frames(30);
  std::vector<std::string> hits = log->hits;
  // Sorting keeps the test independent of the order in which colliders are reported.
  std::sort(hits.begin(), hits.end());
  std::vector<std::string> want;
  for (int i = 0; i < 6; ++i) want.insert(want.end(), 2, "stack-" + std::to_string(i));
  EXPECT_EQ(hits, want) << "two resting particles, six colliders: twelve reports in all";
}

TEST_F(ParticleCollisionTest, NothingIsReportedForAnInactiveTargetOrWithCollisionOff) {
  target->setActive(false);
  frames(36);
  EXPECT_TRUE(log->hits.empty());
  // The target is back, so from here only the collision switch can keep the log empty.
  target->setActive(true);
  ps->collision = false;
  ps->stop(true);
  ps->play();
  frames(36);
  EXPECT_TRUE(log->hits.empty());
}

}  // namespace
}  // namespace nimbrel::platform
