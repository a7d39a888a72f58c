// The heaviest battle: level 1000 with every enemy of the level alive at once, the ring gun
// on, coins and particles flying. One iteration is one simulated second (60 frames).

#include <benchmark/benchmark.h>

#include <memory>

#include "audio/audio_manager.h"
#include "combat/enemy.h"
#include "combat/spawner.h"
#include "economy/data.h"
#include "flow/app.h"
#include "flow/tutorial.h"
#include "hero/collection_effect.h"
#include "hero/vantor.h"
#include "platform/audio_device.h"
#include "platform/audio_mixer.h"
#include "platform/clock.h"
#include "platform/headless_backend.h"
#include "platform/log.h"
#include "platform/memory_settings_store.h"
#include "platform/physics_world.h"
#include "platform/recording_services.h"
#include "scene/game_scene.h"

namespace nimbrel {
namespace {

class HeaviestBattle {
 public:
  HeaviestBattle() {
    platform::Log::setQuiet(true);
    mixer_.reset(new platform::AudioMixer(device_));
    audio_.masterMixer = mixer_.get();
    AudioManager::setShared(&audio_);
    store_.setInt("FirstLaunch", 1);
    store_.setInt("GameLevel", 1000);
    store_.setInt("Energy", 100);
    store_.setInt("VantorLevel", 1);  // weak guns: the enemies stay alive
    store_.setLong("Orb", 5);
    store_.save();
    platform::Services s;
    s.store = &store_;
    s.clock = &clock_;
    s.haptics = &haptics_;
    s.notifications = &notifications_;
    s.urlHandler = &urls_;
    s.mixer = mixer_.get();
    scene_ = std::make_unique<platform::Scene>(s);
    scene_->random().setSeed(3);
    scene_->setPhysics(platform::makeBox2dPhysicsWorld());
    buildGameScene(*scene_);
    backend_.step(*scene_, 40);
    App::I->onPlayClick();
    backend_.step(*scene_, 80);
    Vantor::I->getInvulnerability(1.0e9f);
  }
  ~HeaviestBattle() {
    scene_.reset();
    resetAllStatics();
    AudioManager::setShared(nullptr);
  }

  // Keeps all 150 enemies on the field, the boost on and a shower of coins in the air.
  void topUp() {
    platform::Scene& s = *scene_;
    int alive = 0;
    for (Enemy* e : s.findObjectsOfType<Enemy>()) (void)e, ++alive;
    const EnemyType kinds[] = {EnemyType::Trapezoid, EnemyType::Tricher, EnemyType::Kite,
                               EnemyType::Driver, EnemyType::Thinker};
    for (int i = alive; i < 150 && Spawner::I; ++i) {
      platform::GameObject* o = Spawner::I->getEntity(kinds[i % 5]);
      if (!o) break;
      o->setPosition(Spawner::I->getPosition());
      o->setActive(true);
    }
    Vantor::I->getBoostAbility();
    CollectionEffect::create({0.0f, 0.0f, 0.0f}, {2.0f, 4.5f, 0.0f}, 1.0f, 10, 11, 0.6f, 1.0f);
  }

  void second(bool draw) {
    for (int f = 0; f < 60; ++f) {
      if (f % 20 == 0) topUp();
      backend_.step(*scene_, 1);
      if (draw) benchmark::DoNotOptimize(backend_.capture(*scene_));
    }
  }

  int enemies() const { return int(scene_->findObjectsOfType<Enemy>().size()); }

 private:
  platform::MemorySettingsStore store_;
  platform::FakeClock clock_;
  platform::RecordingHaptics haptics_{&store_, "VibrationState"};
  platform::RecordingNotifications notifications_;
  platform::RecordingUrlHandler urls_;
  platform::SilentAudioDevice device_;
  std::unique_ptr<platform::AudioMixer> mixer_;
  AudioManager audio_;
  platform::HeadlessBackend backend_;
  std::unique_ptr<platform::Scene> scene_;
};

void runBattle(benchmark::State& state, bool draw) {
  HeaviestBattle battle;
  battle.second(draw);  // warm the pools
  for (auto _ : state) battle.second(draw);
  state.counters["enemies"] = battle.enemies();
  // The budget of one simulated second at 60 Hz is one second.
  state.counters["budget_share"] = benchmark::Counter(
      double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_HeaviestBattleSimulatedSecond(benchmark::State& state) { runBattle(state, false); }
void BM_HeaviestBattleSimulatedSecondSoftwareDrawn(benchmark::State& state) {
  runBattle(state, true);
}

BENCHMARK(BM_HeaviestBattleSimulatedSecond)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_HeaviestBattleSimulatedSecondSoftwareDrawn)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0);

}  // namespace
}  // namespace nimbrel
