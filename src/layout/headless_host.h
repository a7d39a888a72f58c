#pragma once

#include <cstdint>
#include <memory>

#include "audio/audio_manager.h"
#include "layout/game_scene.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/audio_mixer.h"
#include "platform/backend/backend.h"
#include "platform/backend/headless_backend.h"
#include "platform/base/clock.h"
#include "platform/scene/scene.h"
#include "platform/services/recording_services.h"
#include "platform/store/memory_settings_store.h"

namespace nimbrel {

/// What the real game runs on without a window: the headless backend, an in-memory store, a
/// fake clock, recording device services and a mixer on a silent device that follows the
/// scene's real time.
class HeadlessHost {
 public:
  /// window: the headless screen's size, as a window of that size would have.
  explicit HeadlessHost(platform::RunOptions window = {});
  ~HeadlessHost();
  HeadlessHost(const HeadlessHost&) = delete;
  HeadlessHost& operator=(const HeadlessHost&) = delete;

  /// Builds the game (again, on the same store: a restart) on a new scene and backend, the
  /// scene's random source seeded with seed. Makes this host's audio the shared one.
  SceneRoots build(uint64_t seed);
  /// Tears the scene down, which puts the game's statics back.
  void end();

  platform::Scene& scene() const { return *scene_; }
  platform::HeadlessBackend& backend() const { return *backend_; }

  platform::MemorySettingsStore store;
  platform::FakeClock clock;
  platform::RecordingHaptics haptics{&store, "VibrationState"};
  platform::RecordingNotifications notifications;
  platform::RecordingUrlHandler urls;
  platform::RecordingGameAnalytics analytics;
  platform::RecordingAppEvents appEvents;

 private:
  platform::RunOptions window_;
  std::unique_ptr<platform::SilentAudioDevice> audioDevice_;
  std::unique_ptr<platform::AudioMixer> mixer_;
  AudioManager audio_;
  std::unique_ptr<platform::Scene> scene_;
  std::unique_ptr<platform::HeadlessBackend> backend_;
};

}  // namespace nimbrel
