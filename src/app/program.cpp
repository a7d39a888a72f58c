#include "app/program.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/version.h"
#include "art/app_icon.h"
#include "audio/audio_manager.h"
#include "autoplay/autoplayer.h"
#include "autoplay/battle_log.h"
#include "layout/game_scene.h"
#include "layout/save_notice.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/audio_mixer.h"
#include "platform/backend/headless_backend.h"
#include "platform/backend/sdl_backend.h"
#include "platform/backend/window_state.h"
#include "platform/base/clock.h"
#include "platform/base/log.h"
#include "platform/base/memory_use.h"
#include "platform/base/writable_path.h"
#include "platform/scene/physics_world.h"
#include "platform/scene/scene.h"
#include "platform/services/dbus_reminder_display.h"
#include "platform/services/desktop_services.h"
#include "platform/services/reminder_batch.h"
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
  r.sizeAsked = o.sizeAsked;
  r.fullscreenAsked = o.fullscreen;
  // A window remembers its shape on this machine; a headless run has none to remember.
  if (!o.headless) r.windowStateFile = platform::WindowState::defaultPath();
  r.renderer = o.renderer;
  if (o.screenshot) {
    r.screenshotPath = *o.screenshot;
    r.screenshotFrame = o.frames;
  }
  if (o.font) r.fontPath = *o.font;
  r.windowIcon = [] { return appIcon(kWindowIconPx); };
  return r;
}

// What the run will write, with the words its message starts with.
struct Target {
  std::optional<std::string> path;
  const char* what;
};

std::string fileProblem(const Target& t) {
  if (!t.path) return "";
  const std::string why = platform::whyFileNotWritable(*t.path);
  return why.empty() ? "" : std::string(t.what) + " '" + *t.path + "': " + why;
}

// Every file and folder the command line names is checked before anything is opened for
// writing, so that a run refused for one of them leaves the player's files as they were.
std::string pathProblem(const Options& o) {
  std::vector<Target> targets;
  if (o.simulate) {
    const SimulateRequest& r = o.simulation;
    targets = {{r.csvPath, "cannot write the table"},
               {r.chartPath, "cannot write the chart"},
               {r.probeCache, "cannot keep the probe cache"}};
  } else {
    targets = {{o.screenshot, "cannot save the screenshot"},
               {o.battleLog, "cannot write the battle log"}};
  }
  for (const Target& t : targets)
    if (std::string problem = fileProblem(t); !problem.empty()) return problem;
  if (o.simulate) return "";
  if (o.dataDir)
    if (std::string why = platform::whyFolderNotUsable(*o.dataDir); !why.empty())
      return "cannot keep saves in '" + *o.dataDir + "': " + why;
  if (o.font)
    if (std::string why = platform::whyFileNotReadable(*o.font); !why.empty())
      return "no font found at '" + *o.font + "': " + why;
  return "";
}

// The log's first line.
void logVersion() {
  platform::Log::info(std::string("nimbrel ") + kVersion);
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
    logVersion();  // before the window's own lines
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

// Without a window, the log opens once the folder is the run's own: a copy refused for a folder
// in use then says so in one line.
std::string settingsFile(const std::string& folder, bool headless) {
  if (headless) logVersion();
  platform::Log::info("saves are kept in " + folder);
  return (std::filesystem::path(folder) / platform::kSettingsFileName).string();
}

// The store has the lock hold each file it opens: a save it makes, or puts in place of a damaged
// one, is this copy's alone as well.
platform::SqliteStoreOptions storeOptions(platform::FolderLock& lock) {
  platform::SqliteStoreOptions options;
  options.holdFile = [&lock](const std::string& path, bool write) {
    return lock.holdSave(path, write);
  };
  return options;
}

// What the desktop's timers run to show the player a kept reminder: no window, no save opened.
int showKeptReminder(const Options& o) {
  const std::string folder = platform::resolveDataFolder(o.dataDir);
  const std::string file =
      (std::filesystem::path(folder) / platform::DesktopServices::kReminderFile).string();
  const size_t index = size_t(*o.remind);
  const auto reminder = platform::ReminderBatch::toShow(
      platform::ReminderBatch::read(file), index, int64_t(platform::SystemClock().nowUtcSeconds()));
  if (!reminder) {
    platform::Log::debug("reminder " + std::to_string(index) +
                         ": not due, cancelled or after a later one");
    return 0;
  }
  platform::DbusReminderDisplay display;
  if (display.show(reminder->title, reminder->message)) return 0;
  platform::Log::warning("no desktop notification service for the reminder: " + reminder->title);
  return 1;
}

// The arguments that make this program show kept reminder N, with N appended.
std::vector<std::string> remindArguments(const std::string& folder) {
  return {"--data-dir", folder, "--remind"};
}

// Everything one run of the game holds, made in this order and unmade in reverse. The frames
// share it, because they may outlast play(): where the platform owns the frame loop, they run
// after it has returned.
struct Session {
  Session(const Options& o, std::unique_ptr<platform::FrameStats> frameStats, Backends b)
      : stats(std::move(frameStats)),
        backends(std::move(b)),
        folder(platform::resolveDataFolder(o.dataDir)),
        lock(folder),
        store(settingsFile(folder, o.headless), storeOptions(lock)),
        device(folder, store, o.headless, &clock, remindArguments(folder)),
        audioDevice(openAudio(o.headless)),
        mixer(*audioDevice),
        scene(gameServices(device.services(), store, clock, mixer)) {
    audioManager.masterMixer = &mixer;
    if (o.seed) scene.random().setSeed(*o.seed);
    scene.setPhysics(platform::makeBox2dPhysicsWorld());
    if (backends.window) backends.window->attach(scene);
    if (backends.headless) backends.headless->attach(scene);
    buildGameScene(scene);
    layout::addSaveNotice(scene);
    if (o.autoplay) {
      autoplayer = scene.createObject("Autoplayer")->addComponent<Autoplayer>();
      autoplayer->battles = o.battles > 0 ? o.battles : 3;
      autoplayer->profile = o.player;
      autoplayer->keysOnly = o.keysOnly;
    }
    // Emptied last, once everything that can refuse the run has been opened.
    if (o.battleLog) {
      battleLog = std::make_unique<BattleLog>(*o.battleLog);
      if (!battleLog->ok())
        throw std::runtime_error("cannot write the battle log '" + *o.battleLog + "'");
      autoplayer->onBattle = [this](const BattleRecord& r) { battleLog->write(r); };
    }
  }

  // A battle log cut short by a failed write makes the run a failure, whatever else went well.
  int exitCode(int code) const {
    if (!battleLog || battleLog->ok()) return code;
    platform::Log::error("could not write every battle to the battle log");
    return code != 0 ? code : 1;
  }

  void printSummary() const {
    if (autoplayer) std::fputs(autoplayer->summary().text().c_str(), stdout);
    if (stats) std::fputs(stats->summary(platform::peakResidentBytes()).c_str(), stdout);
  }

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
  std::unique_ptr<BattleLog> battleLog;
};

int play(const Options& o) {
  platform::RunOptions run = runOptions(o);
  std::unique_ptr<platform::FrameStats> stats;
  if (o.stats) {
    stats = std::make_unique<platform::FrameStats>();
    run.stats = stats.get();
  }
  Backends backends(o, run);
  auto session = std::make_shared<Session>(o, std::move(stats), std::move(backends));
  if (platform::HeadlessBackend* headless = session->backends.headless.get()) {
    const int code = headless->run(session->scene, run);
    session->printSummary();
    return session->exitCode(code);
  }
  // In a browser the frames come after this returns: the session is kept by what ends them.
  auto code = std::make_shared<int>(0);
  session->backends.window->loop(session->scene, [session, code](int exitCode) {
    *code = session->exitCode(exitCode);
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
  if (o.version) {
    std::printf("nimbrel %s\n", kVersion);
    return 0;
  }
  platform::Log::setVerbose(o.verbose);
  if (const std::string problem = pathProblem(o); !problem.empty()) {
    std::fprintf(stderr, "nimbrel: %s\n", problem.c_str());
    return 2;
  }
  try {
    if (o.simulate) return runSimulate(o.simulation);
    if (o.remind) return showKeptReminder(o);
    return play(o);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "nimbrel: %s\n", e.what());
    // Started from a menu, the player sees no terminal.
    if (!o.headless && !o.simulate) platform::showStartError(e.what());
    return 1;
  }
}

}  // namespace nimbrel
