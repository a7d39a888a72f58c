#include "support/game_world.h"

#include "platform/camera.h"
#include "platform/log.h"
#include "platform/physics_world.h"
#include "platform/ui.h"

namespace nimbrel::testing {

using platform::GameObject;

GameWorld::GameWorld(uint64_t seed, int width, int height) : seed_(seed) {
  window_.width = width;
  window_.height = height;
  audioDevice_ = std::make_unique<platform::SilentAudioDevice>(
      [this] { return scene_ ? scene_->time().realtime : 0.0; });
  mixer_ = std::make_unique<platform::AudioMixer>(*audioDevice_);
  audio_.masterMixer = mixer_.get();
  AudioManager::setShared(&audio_);
  platform::Log::setQuiet(true);
  start();
}

GameWorld::~GameWorld() {
  scene_.reset();
  AudioManager::setShared(nullptr);
}

void GameWorld::start() {
  backend_.reset();
  scene_.reset();
  platform::Services s;
  s.store = &store;
  s.clock = &clock;
  s.haptics = &haptics;
  s.notifications = &notifications;
  s.gameAnalytics = &analytics;
  s.appEvents = &appEvents;
  s.urlHandler = &urls;
  s.mixer = mixer_.get();
  scene_ = std::make_unique<platform::Scene>(s);
  scene_->random().setSeed(seed_);
  scene_->setPhysics(platform::makeBox2dPhysicsWorld());
  backend_ = std::make_unique<platform::HeadlessBackend>(window_);
  roots = buildGameScene(*scene_);
}

void GameWorld::stop() {
  focus(false);
  frames(1);
  scene_.reset();
}

void GameWorld::frames(int n) {
  backend_->step(*scene_, n);
  clock.advance(double(n) / 60.0);
}

void GameWorld::seconds(float s) {
  frames(int(s * 60.0f + 0.5f));
}

void GameWorld::focus(bool hasFocus) {
  backend_->setFocus(*scene_, hasFocus);
}

platform::Vec2 GameWorld::screenPointOf(GameObject& element) const {
  auto* rt = element.getComponent<platform::RectTransform>();
  platform::Canvas* canvas = rt ? rt->canvas() : nullptr;
  if (!rt || !canvas) return {};
  platform::Rect r = rt->rect();
  float toScreen = float(scene_->screenWidth()) / canvas->referenceWidth;
  return {(r.x + r.width * 0.5f) * toScreen, (r.y + r.height * 0.5f) * toScreen};
}

void GameWorld::tap(GameObject& element) {
  tapAt(screenPointOf(element));
}

void GameWorld::tapAt(platform::Vec2 p) {
  scene_->input().press(p);
  frames(1);
  scene_->input().release(p);
  frames(1);
}

GameObject* GameWorld::find(const std::string& name) const {
  for (GameObject* root : scene_->roots()) {
    if (root->name() == name && root->activeInHierarchy()) return root;
    if (GameObject* f = root->find(name); f && f->activeInHierarchy()) return f;
  }
  return nullptr;
}

void GameWorld::waitForInput() {
  seconds(0.6f);
}

}  // namespace nimbrel::testing
