/*
 * Steps the game's scene without a window until the built-in player has fought its battles or one
 * of them takes too long. play() builds the scene and leaves it standing, so its state can be read
 * until end(), which the destructor also calls, takes it down.
 */
#include "tuning/headless_game.h"

namespace nimbrel {

namespace {
constexpr int kFramesPerSecond = 60;
}  // namespace

HeadlessGame::HeadlessGame(uint64_t seed) : seed_(seed) {}

HeadlessGame::~HeadlessGame() {
  end();
}

void HeadlessGame::end() {
  // Tearing the scene down puts the game's statics back.
  HeadlessHost::end();
}

bool HeadlessGame::play(int64_t battles, std::function<void(const BattleRecord&)> onBattle,
                        double secondsPerBattle) {
  build(seed_);
  platform::Scene& game = scene();
  backend().step(game, 1);
  if (afterStart) afterStart();
  auto* player = game.createObject("Autoplayer")->addComponent<Autoplayer>();
  player->battles = battles;
  player->profile = this->player;
  player->onBattle = [this, onBattle = std::move(onBattle)](const BattleRecord& r) {
    secondsInBattle_ = 0.0;
    if (onBattle) onBattle(r);
  };
  secondsInBattle_ = 0.0;
  bool finished = true;
  while (!player->finished()) {
    // Checked between whole seconds: with a limit of 600, the run stops at 601.
    if (secondsInBattle_ > secondsPerBattle) {
      finished = false;
      break;
    }
    backend().step(game, kFramesPerSecond);
    clock.advance(1.0);
    secondsInBattle_ += 1.0;
  }
  return finished;
}

}  // namespace nimbrel
