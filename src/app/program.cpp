#include "app/program.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>

#include "app/command_line.h"
#include "audio/audio_manager.h"
#include "autoplay/autoplayer.h"
#include "autoplay/battle_log.h"
#include "layout/game_scene.h"
#include "layout/save_notice.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/audio_mixer.h"
#include "platform/backend/headless_backend.h"
#include "platform/backend/main_loop.h"
#include "platform/backend/sdl_backend.h"
#include "platform/base/clock.h"
#include "platform/base/log.h"
#include "platform/base/memory_use.h"
#include "platform/scene/physics_world.h"
#include "platform/scene/scene.h"
#include "platform/services/desktop_services.h"
#include "platform/store/data_folder.h"
#include "platform/store/folder_lock.h"
#include "platform/store/sqlite_settings_store.h"
#include "tuning/simulate_command.h"

namespace nimbrel {

namespace {

platform::RunOptions runOptions(const Options& o) {
  platform::RunOptions r;
  r.frames = o.frames;
  r.width = o.width;
  r.height = o.height;
  r.fullscreen = o.fullscreen;
  if (o.screenshot) {
    r.screenshotPath = *o.screenshot;
    r.screenshotFrame = o.frames;
  }
  if (o.font) r.fontPath = *o.font;
  return r;
}

// A screenshot into a folder that is not there would only fail after the whole run.
void checkScreenshotPath(const std::string& path) {
  namespace fs = std::filesystem;
  const fs::path parent = fs::path(path).parent_path();
  std::error_code ec;
  if (!parent.empty() && !fs::is_directory(parent, ec)) {
    throw std::runtime_error("cannot write the screenshot '" + path + "': the folder '" +
                             parent.string() + "' does not exist");
  }
  if (fs::is_directory(path, ec)) {
    throw std::runtime_error("cannot write the screenshot '" + path + "': it is a folder");
  }
}

// The backend of the run, opened before the data folder is touched: a font that does not open
// or a missing display then leaves nothing written.
struct Backends {
  std::unique_ptr<platform::HeadlessBackend> headless;
  std::unique_ptr<platform::SdlBackend> window;

  Backends(const Options& o, const platform::RunOptions& run) {
    if (o.headless) {
      headless = std::make_unique<platform::HeadlessBackend>(run);  // opens the font
      return;
    }
    window = std::make_unique<platform::SdlBackend>();
    window->open(run);
  }
};

std::unique_ptr<platform::AudioDevice> openAudio(bool headless) {
  if (!headless) return platform::openAudioDevice();
  return std::make_unique<platform::SilentAudioDevice>([] {
    platform::Scene* s = platform::Scene::current();
    return s ? s->time().realtime : 0.0;
  });
}

// A save that failed is tried again between frames, never inside the game's own work.
platform::Services gameServices(platform::Services s, platform::SqliteSettingsStore& store,
                                platform::Clock& clock, platform::AudioMixer& mixer) {
  s.store = &store;
  s.clock = &clock;
  s.mixer = &mixer;
  s.everyFrame = [deviceFrame = s.everyFrame, &store] {
    if (deviceFrame) deviceFrame();
    store.retrySaving();
  };
  return s;
}

std::string settingsFile(const std::string& folder) {
  platform::Log::info("saves are kept in " + folder);
  return (std::filesystem::path(folder) / platform::kSettingsFileName).string();
}

// Everything one run of the game holds, made in this order and unmade in reverse. The frames
// share it, because they may outlast play(): where the platform owns the frame loop, they run
// after it has returned.
struct Session {
  Session(const Options& o, std::unique_ptr<BattleLog> log,
          std::unique_ptr<platform::FrameStats> frameStats, Backends b)
      : battleLog(std::move(log)),
        stats(std::move(frameStats)),
        backends(std::move(b)),
        folder(platform::resolveDataFolder(o.dataDir)),
        lock(folder),
        store(settingsFile(folder)),
        device(folder, store, o.headless, &clock),
        audioDevice(openAudio(o.headless)),
        mixer(*audioDevice),
        scene(gameServices(device.services(), store, clock, mixer)) {
    audioManager.masterMixer = &mixer;
    if (o.seed) scene.random().setSeed(*o.seed);
    scene.setPhysics(platform::makeBox2dPhysicsWorld());
    if (backends.window) backends.window->attach(scene);
    buildGameScene(scene);
    layout::addSaveNotice(scene);
    if (o.autoplay) {
      autoplayer = scene.createObject("Autoplayer")->addComponent<Autoplayer>();
      autoplayer->battles = o.battles > 0 ? o.battles : 3;
      autoplayer->keysOnly = o.keysOnly;
      if (battleLog) autoplayer->onBattle = [this](const BattleRecord& r) { battleLog->write(r); };
    }
  }

  void printSummary() const {
    if (autoplayer) std::fputs(autoplayer->summary().text().c_str(), stdout);
    if (stats) std::fputs(stats->summary(platform::peakResidentBytes()).c_str(), stdout);
  }

  std::unique_ptr<BattleLog> battleLog;
  std::unique_ptr<platform::FrameStats> stats;
  Backends backends;
  std::string folder;
  platform::FolderLock lock;
  platform::SystemClock clock;
  platform::SqliteSettingsStore store;
  platform::DesktopServices device;
  std::unique_ptr<platform::AudioDevice> audioDevice;
  platform::AudioMixer mixer;
  AudioManager audioManager;
  platform::Scene scene;
  Autoplayer* autoplayer = nullptr;
};

int play(const Options& o, std::unique_ptr<BattleLog> battleLog) {
  platform::RunOptions run = runOptions(o);
  std::unique_ptr<platform::FrameStats> stats;
  if (o.stats) {
    stats = std::make_unique<platform::FrameStats>();
    run.stats = stats.get();
  }
  if (o.screenshot) checkScreenshotPath(*o.screenshot);
  Backends backends(o, run);
  auto session =
      std::make_shared<Session>(o, std::move(battleLog), std::move(stats), std::move(backends));
  if (platform::HeadlessBackend* headless = session->backends.headless.get()) {
    const int code = headless->run(session->scene, run);
    session->printSummary();
    return code;
  }
  auto code = std::make_shared<int>(0);
  platform::runMainLoop([session] { return session->backends.window->step(session->scene); },
                        [session, code] {
                          session->backends.window->close();
                          *code = session->backends.window->exitCode();
                          session->printSummary();
                        });
  return *code;
}

}  // namespace

int runProgram(const std::vector<std::string>& args) {
  ParsedCommandLine parsed = parseCommandLine(args);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "nimbrel: %s\n", parsed.error.c_str());
    return 2;
  }
  const Options& o = parsed.options;
  if (o.help) {
    std::fputs(usageText().c_str(), stdout);
    return 0;
  }
  platform::Log::setVerbose(o.verbose);
  // Opened first, so that a path it cannot write fails before the game touches anything.
  std::unique_ptr<BattleLog> battleLog;
  if (o.battleLog) {
    battleLog = std::make_unique<BattleLog>(*o.battleLog);
    if (!battleLog->ok()) {
      std::fprintf(stderr, "nimbrel: cannot write the battle log '%s'\n", o.battleLog->c_str());
      return 2;
    }
  }
  try {
    if (o.simulate) return runSimulate(o.simulation);
    return play(o, std::move(battleLog));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "nimbrel: %s\n", e.what());
    return 1;
  }
}

}  // namespace nimbrel
