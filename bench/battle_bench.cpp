// The heaviest battle: level 1000 with every enemy of the level alive at once, the ring gun
// on, coins and particles flying. One iteration is one simulated second (60 frames).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "combat/enemy.h"
#include "combat/spawner.h"
#include "flow/app.h"
#include "hero/collection_effect.h"
#include "hero/vantor.h"
#include "support/game_world.h"

namespace nimbrel {
namespace {

class HeaviestBattle {
 public:
  explicit HeaviestBattle(int width = platform::kDefaultScreenWidth,
                          int height = platform::kDefaultScreenHeight)
      : world_(3, width, height) {
    world_.store.setInt("FirstLaunch", 1);
    world_.store.setInt("GameLevel", 1000);
    world_.store.setInt("Energy", 100);
    world_.store.setInt("VantorLevel", 1);  // weak guns: the enemies stay alive
    world_.store.setLong("Orb", 5);
    world_.store.save();
    world_.start();
    world_.frames(40);
    App::I->onPlayClick();
    world_.frames(80);
    Vantor::I->getInvulnerability(1.0e9f);
    // The bench keeps the level's 150 enemies on the field itself.
    Spawner::I->stopAllRoutines();
  }

  // Keeps all 150 enemies on the field, the boost on and a shower of coins in the air.
  void topUp() {
    int alive = enemies();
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
      world_.frames(1);
      if (draw) benchmark::DoNotOptimize(world_.backend().capture(world_.scene()));
    }
  }

  int enemies() { return int(world_.scene().findObjectsOfType<Enemy>().size()); }
  void screenshot(const std::string& path) { world_.backend().screenshot(world_.scene(), path); }

 private:
  testing::GameWorld world_;
};

void runBattle(benchmark::State& state, bool draw, int width = platform::kDefaultScreenWidth,
               int height = platform::kDefaultScreenHeight) {
  HeaviestBattle battle(width, height);
  battle.second(draw);  // warm the pools
  // A picture of the battle as drawn, to compare one build's drawing with another's.
  if (const char* shot = std::getenv("NIMBREL_BATTLE_SHOT"); shot && draw) battle.screenshot(shot);
  for (auto _ : state) battle.second(draw);
  state.counters["enemies"] = battle.enemies();
  // The budget of one simulated second at 60 Hz is one second.
  state.counters["budget_share"] = benchmark::Counter(
      double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_HeaviestBattleSimulatedSecond(benchmark::State& state) {
  runBattle(state, false);
}
void BM_HeaviestBattleSimulatedSecondSoftwareDrawn(benchmark::State& state) {
  runBattle(state, true);
}
// The same in a window of another size: width and height in pixels.
void BM_HeaviestBattleSimulatedSecondSoftwareDrawnIn(benchmark::State& state) {
  runBattle(state, true, int(state.range(0)), int(state.range(1)));
}

BENCHMARK(BM_HeaviestBattleSimulatedSecond)->Unit(benchmark::kMillisecond)->MinTime(3.0);
// Drawing splits its copies over worker threads: the share is of real time.
BENCHMARK(BM_HeaviestBattleSimulatedSecondSoftwareDrawn)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0)
    ->UseRealTime();
BENCHMARK(BM_HeaviestBattleSimulatedSecondSoftwareDrawnIn)
    ->ArgNames({"w", "h"})
    ->Args({1080, 1920})
    ->Args({1920, 1080})
    ->Args({2560, 1440})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0)
    ->UseRealTime();

}  // namespace
}  // namespace nimbrel
