/*
 * Registers the builders for the world's templates: enemies, bullets, effects, markers and coins,
 * each under a resource path. A builder makes a template root, adds sprite, collider, particles or
 * behaviour, and returns the root. Small helpers do the shared work: burst() for particles thrown
 * once, pulse() for a looping swing, endAfter() for effects that remove themselves. Builders whose
 * signature fits are registered directly, and the others are wrapped in a lambda that supplies
 * their arguments. registerSprites() adds the hero's ship and bullet skins as sprite lists.
 */
#include <string>

#include "animation/effect_lifetime.h"
#include "animation/sprite_flash.h"
#include "animation/upright_label.h"
#include "art/art.h"
#include "battle/spawn_types.h"
#include "combat/driver.h"
#include "combat/kite.h"
#include "combat/sunsaw.h"
#include "combat/thinker.h"
#include "combat/trapezoid.h"
#include "combat/tricher.h"
#include "common/resource_paths.h"
#include "common/tags.h"
#include "hero/collection_effect.h"
#include "hero/destroy_event.h"
#include "hero/rotator.h"
#include "layout/layout_parts.h"
#include "layout/ui_builder.h"
#include "platform/render/particle_system.h"
#include "platform/render/sprite_renderer.h"
#include "platform/scene/collider.h"
#include "weapons/bullet.h"

namespace nimbrel::layout {

using platform::Collider;
using platform::Color;
using platform::GameObject;
using platform::Gradient;
using platform::ParticleSystem;
using platform::Scene;
using platform::Template;

namespace {

// The colour changes over the whole life, but the opacity holds at 1 until 60% of it and then
// falls to 0: at 80% it is 0.5.
Gradient fade(Color from, Color to) {
  return Gradient({{from, 0.0f}, {to, 1.0f}}, {{1.0f, 0.0f}, {1.0f, 0.6f}, {0.0f, 1.0f}});
}

ParticleSystem* burst(GameObject* o, platform::SpritePtr s, int count, platform::FloatRange speed,
                      platform::FloatRange size, platform::FloatRange life, Gradient colours) {
  auto* ps = o->addComponent<ParticleSystem>();
  ps->loop = false;
  ps->duration = 0.1f;
  // No steady stream: every particle comes from the single burst at time 0, and with looping off
  // it isn't repeated.
  ps->rateOverTime = 0.0f;
  ps->bursts = {{0.0f, count, 1, 0.01f}};
  ps->shape = ParticleSystem::EmitterShape::Point;
  // World space lets particles already thrown stay on their course when the object that threw them
  // moves.
  ps->simulationSpace = ParticleSystem::SimulationSpace::World;
  ps->startSpeed = speed;
  ps->startSize = size;
  ps->startLifetime = life;
  ps->angularVelocity = {-180.0f, 180.0f};
  ps->sizeOverLifetimeEnd = 0.4f;
  ps->colorOverLifetime = std::move(colours);
  ps->sprite = std::move(s);
  ps->sortingOrder = kEffectOrder;
  // The limit equals the burst, so the whole burst fits and no more. A second burst added here
  // would need a higher limit.
  ps->maxParticles = count;
  return ps;
}

// The sprite's scale and opacity swing back and forth, once every `seconds`.
void pulse(GameObject* o, float seconds, float fromScale, float toScale, float fromAlpha,
           float toAlpha) {
  // The loop flag is what sets this apart from flash(), which leaves it alone and ends the object
  // after one run.
  auto* p = o->addComponent<SpriteFlash>();
  p->seconds = seconds;
  p->fromScale = fromScale;
  p->toScale = toScale;
  p->fromAlpha = fromAlpha;
  p->toAlpha = toAlpha;
  p->loop = true;
}

// Gives the object a limited life. Callers choose a time longer than the longest particle life
// below the root, because the children go with it: in explosion() smoke lives up to 1.0 second and
// the root 1.1.
void endAfter(GameObject* o, float seconds) {
  o->addComponent<DestroyEvent>();
  o->addComponent<EffectLifetime>()->seconds = seconds;
}

// One builder for all enemies: Kind is the behaviour component and type the matching EnemyType
// value. The two are passed separately, so a caller must keep them in step, or an enemy would wear
// another's sprite.
template <class Kind>
GameObject* enemy(Scene& scene, const std::string& name, int type) {
  const Art& a = art();
  GameObject* root = scene.createTemplateRoot(name);
  root->setTag(tags::ENEMY);
  // The type picks the sheet and frame 3 is the sprite it starts with, so there must be a sheet
  // for every registered type, with at least four frames in it.
  sprite(root, a.enemySheets[size_t(type)][3], kEnemyOrder);
  Collider* c = Collider::circle(*root, 0.32f);
  c->category = kEnemyCategory;
  // Enemies don't name each other's category, nor that of enemy bullets, so they pass through
  // both.
  c->mask = kHeroCategory | kHeroBulletCategory | kOrbCategory;
  // Exactly one child of its own: a bonus marker, when it carries one, becomes child 1.
  GameObject* hp = scene.createObject("HP", root);
  hp->setLocalPosition({0.0f, -0.48f, -0.1f});
  // The text hangs below the enemy's centre, and this component is there to keep it upright when
  // the enemy turns.
  hp->addComponent<UprightLabel>();
  auto* text = hp->addComponent<platform::TextMesh>();
  text->characterSize = 0.2f;
  text->outline = 0.09f;
  text->sortingOrder = kEnemyOrder + 1;
  // Only this type carries a line. It is drawn one step behind the enemy's sprite, and is added
  // before the behaviour component so that it is already there when that arrives.
  if (type == int(EnemyType::Driver)) {
    auto* line = root->addComponent<platform::LineRenderer>();
    line->width = 0.07f;
    line->startColor = Color::rgba8(255, 120, 90, 230);
    line->endColor = Color::rgba8(255, 220, 140, 255);
    line->sortingOrder = kEnemyOrder - 1;
  }
  // Added last, when collider, text and line exist. Each Kind needs an hpField that accepts a
  // TextMesh pointer.
  root->addComponent<Kind>()->hpField = text;
  return root;
}

// Serves both sides: the flag picks name, tag and collision categories, while the sprite comes
// from the template entry, so several enemy bullets can share this builder.
GameObject* bullet(Scene& scene, const Template& t, bool hero) {
  GameObject* root = scene.createTemplateRoot(hero ? "HeroBullet" : "EnemyBullet");
  root->setTag(hero ? tags::HERO_BULLET : tags::ENEMY_BULLET);
  sprite(root, t.sprite, kBulletOrder);
  Collider* c = Collider::circle(*root, 0.08f);
  c->category = hero ? kHeroBulletCategory : kEnemyBulletCategory;
  // A hero bullet meets enemies only; an enemy bullet meets the hero and the orb, but not other
  // enemies. The masks on those objects name the bullets in return.
  c->mask = hero ? uint16_t(kEnemyCategory) : uint16_t(kHeroCategory | kOrbCategory);
  root->addComponent<Bullet>();
  return root;
}

GameObject* explosion(Scene& scene, const Template&) {
  const Art& a = art();
  GameObject* root = scene.createTemplateRoot("Explosion");
  burst(root, a.explosion, 14, {0.4f, 1.6f}, {0.25f, 0.6f}, {0.35f, 0.7f},
        fade(Color::rgba8(255, 230, 150), Color::rgba8(200, 60, 30)));
  // The smoke needs an object of its own because the root already holds the particle system for
  // the fireball.
  GameObject* smoke = scene.createObject("Smoke", root);
  burst(smoke, a.smoke, 6, {0.2f, 0.6f}, {0.3f, 0.6f}, {0.6f, 1.0f},
        fade(Color::rgba8(120, 110, 130), Color::rgba8(40, 40, 60)));
  endAfter(root, 1.1f);
  return root;
}

GameObject* sparks(Scene& scene, const std::string& name, Color tint, int count) {
  GameObject* root = scene.createTemplateRoot(name);
  burst(root, art().spark, count, {0.8f, 2.2f}, {0.08f, 0.18f}, {0.2f, 0.45f},
        fade(tint, Color{1, 1, 1, 1}));
  // Sparks live at most 0.45 seconds, so they have all faded by now.
  endAfter(root, 0.6f);
  return root;
}

GameObject* coin(Scene& scene, const Template&) {
  GameObject* root = scene.createTemplateRoot("Coin");
  // sprite() returns the renderer, and its object is the root, so the scale applies to the whole
  // coin. Unlike the bursts, the coin gets no lifetime here.
  sprite(root, art().coin, kCoinOrder)->gameObject().setLocalScale({0.7f, 0.7f, 1.0f});
  root->addComponent<CollectionEffect>();
  return root;
}

GameObject* spawnMarker(Scene& scene, const Template&) {
  GameObject* root = scene.createTemplateRoot("SpawnMarker");
  sprite(root, art().spawnMarker, kEnemyOrder - 2);
  // With 0.25 seconds to a swing and a life of 0.55, the marker pulses a little over twice before
  // it goes.
  pulse(root, 0.25f, 0.5f, 0.9f, 1.0f, 0.5f);
  endAfter(root, 0.55f);
  return root;
}

GameObject* bonusMarker(Scene& scene, const Template&) {
  GameObject* root = scene.createTemplateRoot("BonusMarker");
  // Drawn just behind the enemy that carries it. It has no lifetime of its own, so it stays until
  // it is removed with its enemy or by other code.
  sprite(root, art().bonusMarker, kEnemyOrder - 1);
  root->addComponent<Rotator>()->rotationSpeed = 90.0f;
  return root;
}

GameObject* flash(Scene& scene, const std::string& name, platform::SpritePtr s, float seconds,
                  Color tint = {}) {
  GameObject* root = scene.createTemplateRoot(name);
  sprite(root, std::move(s), kEffectOrder, tint);
  auto* f = root->addComponent<SpriteFlash>();
  f->seconds = seconds;
  // The object ends together with its animation. Both use the same number, so changing the length
  // in the registration below keeps them in step.
  endAfter(root, seconds);
  return root;
}

// The ship's end must read as one: a white flash, a fireball, debris, smoke and two shock rings.
GameObject* heroDestroy(Scene& scene, const Template&) {
  const Art& a = art();
  GameObject* root = scene.createTemplateRoot("HeroDestroyEffect");
  burst(root, a.explosion, 60, {0.8f, 4.2f}, {0.45f, 1.3f}, {0.6f, 1.3f},
        fade(Color::rgba8(255, 250, 210), Color::rgba8(255, 70, 30)));
  GameObject* sparks = scene.createObject("Sparks", root);
  burst(sparks, a.spark, 40, {2.5f, 6.0f}, {0.12f, 0.3f}, {0.4f, 0.9f},
        fade(Color::rgba8(255, 255, 230), Color::rgba8(255, 160, 60)));
  GameObject* smoke = scene.createObject("Smoke", root);
  burst(smoke, a.smoke, 16, {0.3f, 1.2f}, {0.6f, 1.4f}, {1.0f, 1.6f},
        fade(Color::rgba8(150, 130, 150), Color::rgba8(40, 36, 60)));
  GameObject* flash = scene.createObject("Flash", root);
  // Layers from the back: the bursts at kEffectOrder, the rings one step above, and this flash on
  // top of both.
  sprite(flash, a.dot, kEffectOrder + 2, Color::rgba8(255, 255, 240));
  auto* glare = flash->addComponent<SpriteFlash>();
  glare->seconds = 0.35f;
  glare->fromScale = 2.0f;
  glare->toScale = 9.0f;
  // The second ring grows larger over a longer time, 5.5 in 0.9 seconds against 3.5 in 0.6, so the
  // two spread apart instead of moving as one.
  for (int i = 0; i < 2; ++i) {
    GameObject* ring = scene.createObject(i == 0 ? "Ring" : "OuterRing", root);
    sprite(ring, a.upgradeRing, kEffectOrder + 1, Color::rgba8(255, 200, 120));
    auto* f = ring->addComponent<SpriteFlash>();
    f->seconds = i == 0 ? 0.6f : 0.9f;
    f->toScale = i == 0 ? 3.5f : 5.5f;
  }
  // The smoke is the longest part at up to 1.6 seconds; a shorter time here would cut it off.
  endAfter(root, 1.8f);
  return root;
}

GameObject* boostEffect(Scene& scene, const Template&) {
  const Art& a = art();
  GameObject* root = scene.createTemplateRoot("BoostEffect");
  sprite(root, a.upgradeRing, kEffectOrder, Color::rgba8(120, 255, 160, 200));
  // The pulse loops and no lifetime is set, so the effect runs until other code removes it.
  pulse(root, 0.5f, 1.0f, 1.3f, 0.9f, 0.3f);
  auto* aura = scene.createObject("Aura", root)->addComponent<ParticleSystem>();
  aura->shape = ParticleSystem::EmitterShape::Circle;
  aura->radius = 0.45f;
  aura->rateOverTime = 30.0f;
  aura->startSpeed = {0.3f, 0.8f};
  aura->startSize = {0.06f, 0.14f};
  aura->startLifetime = {0.3f, 0.6f};
  // Emitted particles stay behind in the world when the boosted object moves, while the ring
  // follows it.
  aura->simulationSpace = ParticleSystem::SimulationSpace::World;
  aura->colorOverLifetime = fade(Color::rgba8(160, 255, 170), Color::rgba8(60, 200, 255));
  aura->sprite = a.dot;
  aura->sortingOrder = kEffectOrder;
  return root;
}

GameObject* laserImpact(Scene& scene, const Template&) {
  const Art& a = art();
  GameObject* root = scene.createTemplateRoot("ImpactLaserEffect");
  root->setLocalPosition({0.0f, -0.3f, 0.0f});  // the muzzle under the beam-firing enemy
  sprite(root, a.laserImpact, kEffectOrder);
  // It loops without a lifetime too, so the effect lasts until whoever attached it takes it away.
  pulse(root, 0.12f, 0.8f, 1.1f, 1.0f, 0.7f);
  return root;
}

GameObject* cardUpgrade(Scene& scene, const Template&) {
  GameObject* root = scene.createTemplateRoot("CardUpgradeEffect");
  auto* rt = root->addComponent<platform::RectTransform>();
  // A square of 220 units, its centre 40 above the parent's centre. This effect lives on a canvas,
  // hence the RectTransform and UIImage in place of a sprite renderer.
  rt->set({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 40.0f}, {220.0f, 220.0f});
  auto* img = root->addComponent<platform::UIImage>();
  img->sprite = art().cardSparkle;
  // Touches pass through to the card below while the effect plays.
  img->raycastTarget = false;
  img->color = Color::rgba8(255, 240, 170);
  root->addComponent<platform::CanvasGroup>();
  root->addComponent<RiseAndFade>()->seconds = 0.7f;
  root->addComponent<DestroyEvent>();
  // endAfter() isn't used because it sets seconds, and this lifetime counts in realSeconds. It is
  // slightly longer than the 0.7 second fade, so the image has faded before it is removed.
  root->addComponent<EffectLifetime>()->realSeconds = 0.75f;
  return root;
}

}  // namespace

// Fills the scene's resources with one builder per path. The lambdas capture nothing and call
// art() themselves, so they don't depend on the local reference. The list of hero bullets must not
// be empty, and the enemy bullets need at least four entries, because the sprites are taken by
// position.
void registerWorldTemplates(Scene& scene) {
  const Art& a = art();
  auto& r = scene.resources();
  r.addTemplate(resource_paths::TRAPEZOID, [](Scene& s, const Template&) {
    return enemy<Trapezoid>(s, "Trapezoid", int(EnemyType::Trapezoid));
  });
  r.addTemplate(resource_paths::TRICHER, [](Scene& s, const Template&) {
    return enemy<Tricher>(s, "Tricher", int(EnemyType::Tricher));
  });
  r.addTemplate(resource_paths::KITE, [](Scene& s, const Template&) {
    return enemy<Kite>(s, "Kite", int(EnemyType::Kite));
  });
  r.addTemplate(resource_paths::DRIVER, [](Scene& s, const Template&) {
    return enemy<Driver>(s, "Driver", int(EnemyType::Driver));
  });
  r.addTemplate(resource_paths::THINKER, [](Scene& s, const Template&) {
    return enemy<Thinker>(s, "Thinker", int(EnemyType::Thinker));
  });
  // Registered like the others, though wireSpawner() doesn't put it among the spawner's enemy
  // types.
  r.addTemplate(resource_paths::SUNSAW, [](Scene& s, const Template&) {
    return enemy<Sunsaw>(s, "Sunsaw", int(EnemyType::Sunsaw));
  });
  auto heroBullet = [](Scene& s, const Template& t) { return bullet(s, t, true); };
  auto enemyBullet = [](Scene& s, const Template& t) { return bullet(s, t, false); };
  // The third argument is the sprite that bullet() reads back as t.sprite. A bullet registered
  // without it would have none from here.
  r.addTemplate(resource_paths::HERO_BULLET, heroBullet, a.heroBullets.front());
  r.addTemplate(resource_paths::TRAPEZOID_BULLET, enemyBullet, a.enemyBullets[1]);
  r.addTemplate(resource_paths::THINKER_BULLET, enemyBullet, a.enemyBullets[2]);
  r.addTemplate(resource_paths::TRICHER_BULLET, enemyBullet, a.enemyBullets[3]);

  r.addTemplate(resource_paths::EXPLOSION, explosion);
  // The same builder as for SPARKS below, told apart by name, tint and count: 8 reddish particles
  // here, 10 bluish ones there.
  r.addTemplate(resource_paths::BULLET_HIT, [](Scene& s, const Template&) {
    return sparks(s, "BulletHit", Color::rgba8(255, 120, 90), 8);
  });
  r.addTemplate(resource_paths::COIN, coin);
  r.addTemplate(resource_paths::SPARKS, [](Scene& s, const Template&) {
    return sparks(s, "Sparks", Color::rgba8(140, 220, 255), 10);
  });
  r.addTemplate(resource_paths::SPAWN_MARKER, spawnMarker);
  r.addTemplate(resource_paths::BONUS_MARKER, bonusMarker);

  r.addTemplate(resource_paths::CARD_UPGRADE_EFFECT, cardUpgrade);
  r.addTemplate(resource_paths::HERO_DESTROY_EFFECT, heroDestroy);
  r.addTemplate(resource_paths::BOOST_EFFECT, boostEffect);
  r.addTemplate(resource_paths::HERO_UPGRADE, [](Scene& s, const Template&) {
    return flash(s, "HeroUpgrade", art().upgradeRing, 0.6f, Color::rgba8(140, 220, 255));
  });
  // No tint is passed, so this one and the form upgrade use the default colour, while the ring
  // flashes are tinted.
  r.addTemplate(resource_paths::HERO_COLOR_UPGRADE, [](Scene& s, const Template&) {
    return flash(s, "HeroColorUpgrade", art().colorBurst, 0.8f);
  });
  r.addTemplate(resource_paths::HERO_FORM_UPGRADE, [](Scene& s, const Template&) {
    return flash(s, "HeroFormUpgrade", art().formBurst, 1.0f);
  });
  r.addTemplate(resource_paths::IMPACT_LASER_EFFECT, laserImpact);
  r.addTemplate(resource_paths::ORB_UPGRADE, [](Scene& s, const Template&) {
    return flash(s, "OrbUpgrade", art().upgradeRing, 0.6f, Color::rgba8(170, 140, 255));
  });
}

// Registers the whole lists, in the order the art holds them. Their first entries are also the
// sprites that the hero's ship and the hero bullet template start with.
void registerSprites(Scene& scene) {
  const Art& a = art();
  scene.resources().addSprites(resource_paths::HERO_SKINS, a.heroSkins);
  scene.resources().addSprites(resource_paths::HERO_BULLET_SKINS, a.heroBullets);
}

}  // namespace nimbrel::layout
