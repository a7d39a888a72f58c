#include "tuning/headless_game.h"

#include "platform/log.h"
#include "platform/physics_world.h"
#include "scene/game_scene.h"

namespace nimbrel {

namespace {
constexpr int kFramesPerSecond = 60;
}  // namespace

HeadlessGame::HeadlessGame(uint64_t seed) : seed_(seed) {
  audioDevice_ = std::make_unique<platform::SilentAudioDevice>(
      [this] { return scene_ ? scene_->time().realtime : 0.0; });
  mixer_ = std::make_unique<platform::AudioMixer>(*audioDevice_);
  audio_.masterMixer = mixer_.get();
}

HeadlessGame::~HeadlessGame() {
  end();
}

void HeadlessGame::end() {
  // Tearing the scene down puts the game's statics back.
  scene_.reset();
  AudioManager::setShared(nullptr);
}

bool HeadlessGame::play(int64_t battles, std::function<void(const BattleRecord&)> onBattle,
                        double secondsPerBattle) {
  AudioManager::setShared(&audio_);
  platform::Log::setQuiet(true);
  platform::Services s;
  s.store = &store;
  s.clock = &clock_;
  s.haptics = &haptics_;
  s.notifications = &notifications_;
  s.gameAnalytics = &analytics_;
  s.appEvents = &appEvents_;
  s.urlHandler = &urls_;
  s.mixer = mixer_.get();
  scene_ = std::make_unique<platform::Scene>(s);
  scene_->random().setSeed(seed_);
  scene_->setPhysics(platform::makeBox2dPhysicsWorld());
  platform::HeadlessBackend backend;
  buildGameScene(*scene_);
  backend.step(*scene_, 1);
  if (afterStart) afterStart();
  auto* player = scene_->createObject("Autoplayer")->addComponent<Autoplayer>();
  player->battles = battles;
  player->onBattle = [this, onBattle = std::move(onBattle)](const BattleRecord& r) {
    secondsInBattle_ = 0.0;
    if (onBattle) onBattle(r);
  };
  secondsInBattle_ = 0.0;
  bool finished = true;
  while (!player->finished()) {
    if (secondsInBattle_ > secondsPerBattle) {
      finished = false;
      break;
    }
    backend.step(*scene_, kFramesPerSecond);
    clock_.advance(1.0);
    secondsInBattle_ += 1.0;
  }
  return finished;
}

}  // namespace nimbrel
