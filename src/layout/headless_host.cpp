/*
 * Owns the platform pieces the game needs without a window and hands them to a fresh scene on each
 * build(). The store, clock and mixer outlive the scene, so a second build() restarts the game on
 * the values the first one kept.
 */
#include "layout/headless_host.h"

#include "platform/base/log.h"
#include "platform/scene/physics_world.h"

namespace nimbrel {

HeadlessHost::HeadlessHost(platform::RunOptions window) : window_(std::move(window)) {
  // Reads scene_ at call time, so the device's clock follows a rebuilt scene and stands at 0
  // without one.
  audioDevice_ = std::make_unique<platform::SilentAudioDevice>(
      [this] { return scene_ ? scene_->time().realtime : 0.0; });
  mixer_ = std::make_unique<platform::AudioMixer>(*audioDevice_);
  audio_.masterMixer = mixer_.get();
}

HeadlessHost::~HeadlessHost() {
  // Ends the scene before member destruction reaches the backend attached to it.
  scene_.reset();
}

SceneRoots HeadlessHost::build(uint64_t seed) {
  AudioManager::setShared(&audio_);
  platform::Log::setQuiet(true);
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
  scene_->random().setSeed(seed);
  scene_->setPhysics(platform::makeBox2dPhysicsWorld());
  // Made before the game is built: its font is the one text is measured with.
  backend_ = std::make_unique<platform::HeadlessBackend>(window_);
  backend_->attach(*scene_);
  return buildGameScene(*scene_);
}

void HeadlessHost::end() {
  scene_.reset();
}

}  // namespace nimbrel
