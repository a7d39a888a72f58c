#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "audio/audio_controller.h"
#include "audio/audio_manager.h"
#include "combat/driver.h"
#include "combat/enemy.h"
#include "combat/kite.h"
#include "combat/spawner.h"
#include "combat/sunsaw.h"
#include "combat/thinker.h"
#include "combat/trapezoid.h"
#include "combat/tricher.h"
#include "common/audio_types.h"
#include "common/resource_paths.h"
#include "economy/data.h"
#include "flow/game_controller.h"
#include "hero/collection_effect.h"
#include "hero/orb.h"
#include "hero/progress_bar.h"
#include "hero/vantor.h"
#include "layout/layout_parts.h"
#include "layout/spawner_wiring.h"
#include "platform/audio/audio_source.h"
#include "platform/base/clock.h"
#include "platform/base/image.h"
#include "platform/render/material.h"
#include "platform/render/sprite_renderer.h"
#include "platform/scene/camera.h"
#include "platform/scene/scene.h"
#include "platform/store/memory_settings_store.h"
#include "weapons/bullet.h"

namespace nimbrel::testing {

/// An actor without kind: records hits, exposes its installed strategies.
class ProbeEntity : public Entity {
 public:
  void takeDamage(int64_t damage) override { taken += damage; }
  void destroy() override { ++destroyed; }
  platform::Component* find() const { return findBehaviour.component(); }
  platform::Component* mover() const { return moveBehaviour.component(); }
  platform::Component* gun() const { return shootBehaviour.component(); }
  int64_t taken = 0;
  int destroyed = 0;
};

/// Haptic requests, in order.
class RecordingHaptics : public platform::Haptics {
 public:
  bool enabled() const override { return true; }
  void setEnabled(bool) override {}
  void play(platform::HapticPattern p) override { played.push_back(p); }
  std::vector<platform::HapticPattern> played;
};

/// A small battle scene: camera, audio, progress bar and a spawner with sprites, materials,
/// effect, bullet and enemy templates. The spawner's pools exist but no spawn loop runs.
class CombatScene {
 public:
  static constexpr int kSounds = 19;

  // Building the scene starts the game's statics afresh.
  explicit CombatScene(uint64_t seed = 1) : scene(services()) {
    scene.random().setSeed(seed);
    store.setBool("SoundState", true);
    store.save();
    Data::isGame = true;
    Data::gameLevel = 1;
    GameController::state = GameState::Running;
    // The game's own templates: a template the code asks for and the game lacks fails here too.
    layout::registerSprites(scene);
    layout::registerWorldTemplates(scene);
    makeCamera();
    makeAudio();
    makeSpawner();
    auto* barObject = scene.createObject("ProgressBar");
    progressBar = barObject->addComponent<ProgressBar>();
    Spawner::enemyCount = 15;
  }
  CombatScene(const CombatScene&) = delete;
  CombatScene& operator=(const CombatScene&) = delete;

  /// An enemy of that kind from its pool, placed and activated.
  platform::GameObject* spawn(EnemyType type, platform::Vec3 at = {0.0f, 2.0f, -0.5f}) {
    platform::GameObject* o = spawner->getEntity(type);
    o->setPosition(at);
    o->setActive(true);
    return o;
  }
  template <class Kind>
  Kind* spawnAs(EnemyType type, platform::Vec3 at = {0.0f, 2.0f, -0.5f}) {
    return spawn(type, at)->getComponent<Kind>();
  }

  /// The hero at a position, prepared for a battle (1000 hp at level 0).
  Vantor* addHero(platform::Vec3 at = {0.0f, -2.0f, -0.5f}) {
    auto* o = scene.createObject("Vantor");
    o->setPosition(at);
    auto* hero = o->addComponent<Vantor>();
    hero->prepare();
    return hero;
  }

  /// Sound objects of that effect alive now (one-shots last a second of real time).
  int soundsOf(SoundType type) const {
    int n = 0;
    for (auto* s : scene.findObjectsOfType<platform::AudioSource>())
      if (s->clip == clips[size_t(type)]) ++n;
    return n;
  }

  /// The sounds started so far (one-shots last a second of real time), in order.
  std::vector<SoundType> soundsPlayed() const {
    std::vector<SoundType> out;
    for (auto* s : scene.findObjectsOfType<platform::AudioSource>(true))
      for (size_t i = 0; i < clips.size(); ++i)
        if (s->clip == clips[i]) out.push_back(SoundType(i));
    return out;
  }

  /// Live objects with that name.
  int objectsNamed(const std::string& name) const {
    int n = 0;
    countNamed(name, scene.roots(), n);
    return n;
  }

  void frames(int n, float dt = 0.02f) {
    for (int i = 0; i < n; ++i) scene.frame(dt);
  }

  const platform::SpritePtr& sheetSprite(EnemyType type, int entry) const {
    return spawner->sheets[size_t(type)].sheet[size_t(entry)];
  }

  /// An actor with the given strategies added and installed in this order.
  template <class Find, class Move, class Shoot>
  ProbeEntity* addActor(platform::Vec3 at = {}) {
    auto* o = scene.createObject("Actor");
    o->setPosition(at);
    auto* actor = o->addComponent<ProbeEntity>();
    actor->SetFindBehaviour(o->addComponent<Find>());
    actor->SetMoveBehaviour(o->addComponent<Move>());
    actor->SetShootBehaviour(o->addComponent<Shoot>());
    return actor;
  }

  /// Active bullets of a pool, in pool order.
  std::vector<platform::GameObject*> activeBullets(BulletType type) const {
    std::vector<platform::GameObject*> out;
    for (auto& r : (*spawner->bullets)[size_t(type)])
      if (r && r->activeInHierarchy()) out.push_back(r.get());
    return out;
  }

  platform::MemorySettingsStore store;
  platform::FakeClock clock;
  RecordingHaptics haptics;
  platform::Scene scene;
  AudioManager audio;
  std::vector<platform::AudioClipPtr> clips;
  platform::Ref<Spawner> spawner;
  platform::Ref<ProgressBar> progressBar;
  platform::MaterialPtr flash;  // the spawner's hit materials
  platform::MaterialPtr normal;

 private:
  platform::Services services() {
    platform::Services s;
    s.store = &store;
    s.clock = &clock;
    s.haptics = &haptics;
    return s;
  }

  static void countNamed(const std::string& name, const std::vector<platform::GameObject*>& list,
                         int& n) {
    for (auto* o : list) {
      if (o->name() == name && !o->destroying()) ++n;
      countNamed(name, o->children(), n);
    }
  }

  void makeCamera() {
    auto* o = scene.createObject("Main Camera");
    o->setPosition({0.0f, 0.0f, -10.0f});
    o->addComponent<platform::Camera>()->orthographicSize = 5.0f;
    o->addComponent<platform::CameraShake>();
  }

  void makeAudio() {
    for (int i = 0; i < kSounds; ++i)
      clips.push_back(
          platform::AudioClip::make("sound" + std::to_string(i), std::vector<int16_t>(44100, 0)));
    auto* o = scene.createObject("Audio");
    o->addComponent<AudioController>()->sounds = clips;
    AudioController::soundState(true);
  }

  void makeSpawner() {
    auto* o = scene.createObject("Spawner");
    o->setActive(false);
    auto* sp = o->addComponent<Spawner>();
    sp->setEnabled(false);  // no spawn loop: tests place their own enemies
    o->setActive(true);
    spawner = sp;
    layout::wireSpawner(*sp, scene.resources());
    // A kind no level sends, kept for the tests of what it lacks.
    sp->enemyTypes.push_back(
        {scene.resources().templateAt(resource_paths::SUNSAW), EnemyType::Sunsaw});
    flash = sp->hitMats[0];
    normal = sp->hitMats[1];
    sp->prepareList(sp->enemies, sp->enemyTypes);
    sp->prepareList(sp->bullets, sp->bulletTypes);
  }
};

}  // namespace nimbrel::testing
