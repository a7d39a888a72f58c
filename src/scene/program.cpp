/*
 * Runs the whole program, from the arguments to the exit code. runProgram settles the command
 * line, help and the battle log, and then play builds the services, the scene and the optional
 * autoplayer and hands them to a backend. Checks that can fail come before the data folder is
 * opened, so that a bad run ends early. The services and the shared audio manager point at local
 * variables of play, so these must outlive the scene.
 */
#include "scene/program.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>

#include "audio/audio_manager.h"
#include "platform/audio_device.h"
#include "platform/audio_mixer.h"
#include "platform/clock.h"
#include "platform/data_folder.h"
#include "platform/desktop_services.h"
#include "platform/folder_lock.h"
#include "platform/headless_backend.h"
#include "platform/log.h"
#include "platform/memory_use.h"
#include "platform/physics_world.h"
#include "platform/scene.h"
#include "platform/sdl_backend.h"
#include "platform/sqlite_settings_store.h"
#include "scene/autoplayer.h"
#include "scene/battle_log.h"
#include "scene/command_line.h"
#include "scene/game_scene.h"
#include "scene/save_notice.h"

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
    // The frame saved is the last one. The parser refuses --screenshot without --frames, so this
    // is at least 1.
    r.screenshotFrame = o.frames;
  }
  if (o.font) r.fontPath = *o.font;
  return r;
}

// A screenshot into a folder that is not there would only fail after the whole run.
void checkScreenshotPath(const std::string& path) {
  namespace fs = std::filesystem;
  // Empty for a bare name such as 'shot.png', which goes into the current folder and needs no
  // check.
  const fs::path parent = fs::path(path).parent_path();
  // With an error code is_directory returns false instead of throwing, so a folder that cannot be
  // examined ends in the message below.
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
  // Exactly one of the two is set, and run picks the backend by testing this one.
  std::unique_ptr<platform::HeadlessBackend> headless;
  std::unique_ptr<platform::SdlBackend> window;

  Backends(const Options& o, const platform::RunOptions& run) {
    if (o.headless) {
      headless = std::make_unique<platform::HeadlessBackend>(run);  // opens the font
      return;
    }
    // Opened once to find out, then again for the run on the real scene.
    window = std::make_unique<platform::SdlBackend>();
    // A throwaway scene with default services, so the trial opening needs neither the store nor
    // the real game.
    platform::Scene probe{platform::Services{}};
    window->open(probe, run);
    window->close();
  }

  int run(platform::Scene& scene, const platform::RunOptions& run) {
    return headless ? headless->run(scene, run) : window->run(scene, run);
  }
};

std::unique_ptr<platform::AudioDevice> openAudio(bool headless) {
  if (!headless) return platform::openAudioDevice();
  // The device is made before the scene, so the clock looks up the current scene at each call and
  // reads 0 while there is none.
  return std::make_unique<platform::SilentAudioDevice>([] {
    platform::Scene* s = platform::Scene::current();
    return s ? s->time().realtime : 0.0;
  });
}

// The order of the locals matters, because they are destroyed in reverse: the scene goes before
// the mixer, store and clock it was given, and the folder lock is released after the store is
// gone.
int play(const Options& o, BattleLog* battleLog) {
  platform::FrameStats stats;
  platform::RunOptions run = runOptions(o);
  if (o.stats) run.stats = &stats;
  if (o.screenshot) checkScreenshotPath(*o.screenshot);
  Backends backends(o, run);

  const std::string folder = platform::resolveDataFolder(o.dataDir);
  // Taken before the store opens its file in this folder, and held until play returns.
  const platform::FolderLock lock(folder);
  platform::Log::info("saves are kept in " + folder);
  platform::SystemClock clock;
  platform::SqliteSettingsStore store(
      (std::filesystem::path(folder) / platform::kSettingsFileName).string());
  platform::DesktopServices device(folder, store, o.headless, &clock);

  const std::unique_ptr<platform::AudioDevice> audioDevice = openAudio(o.headless);
  platform::AudioMixer mixer(*audioDevice);
  AudioManager audioManager;
  audioManager.masterMixer = &mixer;
  // Shares the address of a local, so it is cleared again after the run, before audioManager goes
  // away.
  AudioManager::setShared(&audioManager);

  platform::Services services = device.services();
  services.store = &store;
  services.clock = &clock;
  services.mixer = &mixer;
  // A save that failed is tried again between frames, never inside the game's own work.
  services.everyFrame = [deviceFrame = services.everyFrame, &store] {
    // This is the copy captured before everyFrame was replaced, so the device's own work for each
    // frame still runs. It may be empty, hence the test.
    if (deviceFrame) deviceFrame();
    store.retrySaving();
  };
  platform::Scene scene(services);
  // Must come before buildGameScene, so that random numbers drawn while building also follow the
  // seed.
  if (o.seed) scene.random().setSeed(*o.seed);
  scene.setPhysics(platform::makeBox2dPhysicsWorld());
  buildGameScene(scene);
  layout::addSaveNotice(scene);

  Autoplayer* autoplayer = nullptr;
  if (o.autoplay) {
    autoplayer = scene.createObject("Autoplayer")->addComponent<Autoplayer>();
    // The parser refuses counts below 1, so anything else here means that --battles was not given.
    autoplayer->battles = o.battles > 0 ? o.battles : 3;
    if (battleLog)
      autoplayer->onBattle = [battleLog](const BattleRecord& r) { battleLog->write(r); };
  }

  const int code = backends.run(scene, run);
  if (autoplayer) std::fputs(autoplayer->summary().text().c_str(), stdout);
  if (o.stats) std::fputs(stats.summary(platform::peakResidentBytes()).c_str(), stdout);
  AudioManager::setShared(nullptr);
  return code;
}

}  // namespace

// Returns 2 for a bad command line or a battle log that cannot be opened, 1 when play throws, 0
// after help, and otherwise the backend's own code. Errors are tested before help, so --help
// beside an unknown option still gives 2.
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
  std::optional<BattleLog> battleLog;
  if (o.battleLog) {
    battleLog.emplace(*o.battleLog);
    if (!battleLog->ok()) {
      std::fprintf(stderr, "nimbrel: cannot write the battle log '%s'\n", o.battleLog->c_str());
      return 2;
    }
  }
  try {
    // play gets a plain pointer, null without --battle-log. The log lives in this function and so
    // outlasts the autoplayer that writes to it.
    return play(o, battleLog ? &*battleLog : nullptr);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "nimbrel: %s\n", e.what());
    return 1;
  }
}

}  // namespace nimbrel
