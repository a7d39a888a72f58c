/*
 * Builds the objects of the game world in code: camera, background, event system, spawner, and the
 * hero with its orb. buildWorld() runs the steps in an order that later steps rely on, and hands
 * the hero, the orb and the orb's rotator to the caller through SceneRoots. Most of the objects
 * are switched off while they are put together and switched on when their components and fields
 * are set. Code elsewhere finds some children by index, so the order of creation under a parent
 * matters.
 */
#include <vector>

#include "art/art.h"
#include "combat/spawner.h"
#include "common/tags.h"
#include "hero/background.h"
#include "hero/orb.h"
#include "hero/orb_addon.h"
#include "hero/rotator.h"
#include "hero/vantor.h"
#include "layout/layout_parts.h"
#include "layout/spawner_wiring.h"
#include "platform/render/material.h"
#include "platform/render/particle_system.h"
#include "platform/scene/camera.h"
#include "platform/scene/collider.h"

namespace nimbrel::layout {

using platform::Collider;
using platform::Color;
using platform::GameObject;
using platform::Gradient;
using platform::Material;
using platform::ParticleSystem;

namespace {

void camera(platform::Scene& scene) {
  GameObject* cam = scene.createObject("Main Camera");
  // The depths here set the layers apart: the camera is at z -10, the hero at -0.5 and the
  // background at 5, behind everything placed at 0.
  cam->setPosition({0.0f, 0.0f, -10.0f});
  auto* c = cam->addComponent<platform::Camera>();
  c->orthographicSize = 5.0f;
  c->backgroundColor = Color::rgba8(12, 14, 40);
  cam->addComponent<platform::CameraShake>();
}

void background(platform::Scene& scene) {
  GameObject* bg = scene.createObject("Background");
  bg->setActive(false);
  bg->setPosition({0.0f, 0.0f, 5.0f});
  sprite(bg, art().white, kBackgroundOrder)->material =
      Material::make("Sky", Material::Kind::Gradient);
  bg->addComponent<Background>();
  bg->setActive(true);
}

ParticleSystem* orbEffect(platform::Scene& scene, GameObject* parent, const char* name) {
  auto* ps = scene.createObject(name, parent)->addComponent<ParticleSystem>();
  ps->shape = ParticleSystem::EmitterShape::Point;
  ps->simulationSpace = ParticleSystem::SimulationSpace::World;
  ps->sprite = art().dot;
  // One step below the orb's own sprite, so the particles are drawn behind it. The hero's engine
  // glow is made here too and gets the same order.
  ps->sortingOrder = kOrbOrder - 1;
  return ps;
}

// The orb's colours by level: 11 gradients from cool blue through violet and gold to white.
std::vector<Gradient> orbGradients() {
  std::vector<Gradient> out;
  for (int i = 0; i <= 10; ++i) {
    // Ten steps take h from 0 to 1, both ends included. At i = 5, h is 0.5: the gradient starts
    // halfway between its two start colours, about (182, 205, 172), and ends at about (187, 90,
    // 207).
    float h = float(i) / 10.0f;
    Color from = Color::lerp(Color::rgba8(110, 200, 255), Color::rgba8(255, 210, 90), h);
    Color to = Color::lerp(Color::rgba8(120, 90, 255), Color::rgba8(255, 90, 160), h);
    // The alpha keys are the same at every level: each particle starts at 0.9 and fades to nothing
    // by the end of its life.
    out.emplace_back(std::vector<platform::GradientColorKey>{{from, 0.0f}, {to, 1.0f}},
                     std::vector<platform::GradientAlphaKey>{{0.9f, 0.0f}, {0.0f, 1.0f}});
  }
  return out;
}

GameObject* orb(platform::Scene& scene, GameObject* orbit) {
  GameObject* o = scene.createObject("Orb", orbit);
  o->setActive(false);
  o->setTag(tags::ORB);
  // This offset is the radius of the orbit: as the parent turns, it carries the orb round at a
  // distance of 1.
  o->setLocalPosition({1.0f, 0.0f, 0.0f});
  sprite(o, art().orb, kOrbOrder, Color::rgba8(170, 230, 255));
  Collider* c = Collider::circle(*o, 0.28f);
  c->category = kOrbCategory;
  // The enemy and enemy bullet templates name the orb's category in their masks in turn; change
  // both sides together.
  c->mask = kEnemyCategory | kEnemyBulletCategory;
  GameObject* fx = scene.createObject("Effects", o);
  // The position in this list becomes the child index used below: "Sparks" is child 3 and "Aura"
  // is child 5. Inserting or moving a name would give their settings to another effect.
  const char* names[] = {"Halo", "Core", "Ring", "Sparks", "Trail", "Aura"};
  for (int i = 0; i < 6; ++i) {
    ParticleSystem* ps = orbEffect(scene, fx, names[i]);
    // Shared defaults for all six effects; the sparks and the aura override some of them after the
    // loop.
    ps->startLifetime = {0.25f, 0.5f};
    ps->startSpeed = {0.05f, 0.3f};
    ps->startSize = {0.08f, 0.2f};
    ps->rateOverTime = 12.0f;
    ps->sizeOverLifetimeEnd = 0.3f;
    ps->colorOverLifetime =
        Gradient({{Color::rgba8(200, 240, 255), 0.0f}}, {{0.8f, 0.0f}, {0.0f, 1.0f}});
  }
  // Sparks flung from the circling orb hurt the enemies they reach.
  ParticleSystem* hitting = fx->child(3)->getComponent<ParticleSystem>();
  hitting->startSpeed = {1.2f, 2.0f};
  hitting->startLifetime = {0.25f, 0.4f};
  hitting->startSize = {0.06f, 0.12f};
  hitting->rateOverTime = 16.0f;
  hitting->sprite = art().spark;
  hitting->collision = true;
  hitting->collisionMask = kEnemyCategory;
  // A spark ends at the first enemy it touches, so one spark can't go on to reach another.
  hitting->killOnCollision = true;
  fx->child(3)->addComponent<OrbAddon>();
  ParticleSystem* aura = fx->child(5)->getComponent<ParticleSystem>();
  // The aura keeps the lifetime, speed and colours from the loop; only its shape, rate and size
  // differ.
  aura->shape = ParticleSystem::EmitterShape::Circle;
  aura->radius = 0.2f;
  aura->rateOverTime = 40.0f;
  aura->startSize = {0.15f, 0.3f};
  auto* orbComponent = o->addComponent<Orb>();
  orbComponent->orbit = orbit;
  orbComponent->gradients = orbGradients();
  o->setActive(true);
  return o;
}

GameObject* hero(platform::Scene& scene, SceneRoots& roots) {
  const Art& a = art();
  GameObject* h = scene.createObject("Vantor");
  h->setActive(false);
  h->setTag(tags::PLAYER);
  h->setPosition({0.0f, 0.5f, -0.5f});
  Collider* c = Collider::circle(*h, 0.35f);
  c->category = kHeroCategory;
  c->mask = kEnemyCategory | kEnemyBulletCategory;
  // Children 0 and 1 are the engine glow and the shield; the ship's sprite must be child 2.
  ParticleSystem* engine = orbEffect(scene, h, "Engine");
  engine->shape = ParticleSystem::EmitterShape::Circle;
  engine->radius = 0.12f;
  engine->rateOverTime = 30.0f;
  engine->startLifetime = {0.3f, 0.5f};
  engine->startSpeed = {0.4f, 0.8f};
  engine->startSize = {0.12f, 0.22f};
  engine->colorOverLifetime =
      Gradient({{Color::rgba8(140, 220, 255), 0.0f}, {Color::rgba8(110, 90, 255), 1.0f}},
               {{0.7f, 0.0f}, {0.0f, 1.0f}});
  // Drawn one step behind the ship and mostly transparent: an alpha of 70 out of 255 is about
  // 0.27.
  sprite(scene.createObject("Shield", h), a.upgradeRing, kHeroOrder - 1,
         Color::rgba8(120, 200, 255, 70));
  GameObject* ship = scene.createObject("Ship", h);
  sprite(ship, a.heroSkins.front(), kHeroOrder);
  ship->addComponent<Rotator>();
  GameObject* orbit = scene.createObject("Orbit", h);
  auto* rot = orbit->addComponent<Rotator>();
  // Kept for the caller, since this rotator turns the orbit object and not the orb itself.
  roots.orbRotator = rot;
  h->addComponent<Vantor>();
  h->setActive(true);
  // Built after the hero is switched on, so the orbit object is still empty when the hero's
  // component becomes active. The orb looks after its own switching on.
  roots.orb = orb(scene, orbit);
  return h;
}

void spawner(platform::Scene& scene) {
  GameObject* o = scene.createObject("Spawner");
  o->setActive(false);
  auto* s = o->addComponent<Spawner>();
  // Switching the object on below leaves the component itself disabled. Nothing in buildWorld()
  // enables it, so spawning has to be started by whoever runs the scene.
  s->setEnabled(false);
  wireSpawner(*s, scene.resources());
  o->setActive(true);
}

}  // namespace

void buildWorld(platform::Scene& scene, SceneRoots& roots) {
  camera(scene);
  background(scene);  // publishes the aspect ratio the spawner reads
  GameObject* es = scene.createObject("EventSystem");
  es->setTag(tags::EVENT_SYSTEM);
  // Added disabled as well, and left so when buildWorld() returns.
  es->addComponent<platform::EventSystem>()->setEnabled(false);
  // The hero dresses the spawner's bullet template when it is created.
  spawner(scene);
  // hero() also fills roots.orbRotator and roots.orb, so all three are set once this returns.
  roots.hero = hero(scene, roots);
}

}  // namespace nimbrel::layout
