// A damaged settings file: the bytes are read by SQLite into an in-memory database and written
// to a file (as they are when SQLite cannot read them at all), then the game's store opens that
// file and the real game starts on it, plays a few frames and goes away and back.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "art/art.h"
#include "audio/audio_manager.h"
#include "fuzz_check.h"
#include "layout/game_scene.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/audio_mixer.h"
#include "platform/backend/headless_backend.h"
#include "platform/base/clock.h"
#include "platform/base/log.h"
#include "platform/scene/physics_world.h"
#include "platform/scene/scene.h"
#include "platform/services/recording_services.h"
#include "platform/store/sqlite_image.h"
#include "platform/store/sqlite_settings_store.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace nimbrel;

void writeFile(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
}

// The start-up, a short stay in the hub, an hour away and the return, as the program runs them.
void startOn(const fs::path& file) {
  platform::FakeClock clock(1798192800.0);
  platform::SqliteStoreOptions options;
  options.clock = &clock;
  platform::SqliteSettingsStore store(file.string(), options);

  platform::RecordingHaptics haptics(&store, "VibrationState");
  platform::RecordingNotifications notifications;
  platform::RecordingGameAnalytics analytics;
  platform::RecordingAppEvents appEvents;
  platform::RecordingUrlHandler urls;
  std::unique_ptr<platform::Scene> scene;
  platform::SilentAudioDevice device([&] { return scene ? scene->time().realtime : 0.0; });
  platform::AudioMixer mixer(device);
  AudioManager audio;
  audio.masterMixer = &mixer;
  AudioManager::setShared(&audio);

  scene = std::make_unique<platform::Scene>(platform::Services{.store = &store,
                                                               .clock = &clock,
                                                               .haptics = &haptics,
                                                               .notifications = &notifications,
                                                               .gameAnalytics = &analytics,
                                                               .appEvents = &appEvents,
                                                               .urlHandler = &urls,
                                                               .mixer = &mixer});
  scene->random().setSeed(1);
  scene->setPhysics(platform::makeBox2dPhysicsWorld());
  static platform::HeadlessBackend backend;  // the font is opened once
  buildGameScene(*scene);
  backend.step(*scene, 3);
  backend.setFocus(*scene, false);
  FUZZ_CHECK(notifications.scheduled.size() == 12);
  clock.advance(3600.0);
  backend.setFocus(*scene, true);
  backend.step(*scene, 3);
  // Whatever the file held, the game has its first-launch mark and reads its values back.
  FUZZ_CHECK(store.hasKey("FirstLaunch"));
  scene.reset();
  AudioManager::setShared(nullptr);
}

}  // namespace

// The game's pictures and sounds are made once per process and take seconds under the
// sanitizers: made here, before the first input, they are not counted against its time limit.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  platform::Log::setQuiet(true);
  nimbrel::layout::art();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::Log::setQuiet(true);
  // A folder for each input, gone with it: a run that ends between inputs leaves nothing.
  const nimbrel::testing::TempDir folder("nimbrel-store-fuzz");
  const fs::path file = folder.path() / "settings.db";
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  // What SQLite cannot read at all is a damaged file too.
  if (!platform::writeDatabaseImage(bytes, file.string())) writeFile(file, bytes);
  startOn(file);
  return 0;
}
