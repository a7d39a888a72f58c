#include "scene/program.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>

#include "audio/audio_manager.h"
#include "platform/audio_device.h"
#include "platform/audio_mixer.h"
#include "platform/clock.h"
#include "platform/data_folder.h"
#include "platform/desktop_services.h"
#include "platform/headless_backend.h"
#include "platform/log.h"
#include "platform/physics_world.h"
#include "platform/scene.h"
#include "platform/sdl_backend.h"
#include "platform/sqlite_settings_store.h"
#include "scene/autoplayer.h"
#include "scene/battle_log.h"
#include "scene/command_line.h"
#include "scene/game_scene.h"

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

int play(const Options& o, BattleLog* battleLog) {
  const std::string folder = platform::resolveDataFolder(o.dataDir);
  platform::Log::info("saves are kept in " + folder);
  platform::SystemClock clock;
  platform::SqliteSettingsStore store(
      (std::filesystem::path(folder) / platform::kSettingsFileName).string());
  platform::DesktopServices device(folder, store, o.headless, &clock);

  std::unique_ptr<platform::AudioDevice> audioDevice =
      o.headless ? std::make_unique<platform::SilentAudioDevice>([] {
        platform::Scene* s = platform::Scene::current();
        return s ? s->time().realtime : 0.0;
      })
                 : platform::openAudioDevice();
  platform::AudioMixer mixer(*audioDevice);
  AudioManager audioManager;
  audioManager.masterMixer = &mixer;
  AudioManager::setShared(&audioManager);

  platform::Services services = device.services();
  services.store = &store;
  services.clock = &clock;
  services.mixer = &mixer;
  platform::Scene scene(services);
  if (o.seed) scene.random().setSeed(*o.seed);
  scene.setPhysics(platform::makeBox2dPhysicsWorld());
  buildGameScene(scene);

  Autoplayer* autoplayer = nullptr;
  if (o.autoplay) {
    autoplayer = scene.createObject("Autoplayer")->addComponent<Autoplayer>();
    autoplayer->battles = o.battles > 0 ? o.battles : 3;
    if (battleLog)
      autoplayer->onBattle = [battleLog](const BattleRecord& r) { battleLog->write(r); };
  }

  platform::RunOptions run = runOptions(o);
  int code = 0;
  if (o.headless) {
    platform::HeadlessBackend backend(run);
    code = backend.run(scene, run);
  } else {
    platform::SdlBackend backend;
    code = backend.run(scene, run);
  }
  if (autoplayer) std::fputs(autoplayer->summary().text().c_str(), stdout);
  AudioManager::setShared(nullptr);
  return code;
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
  std::optional<BattleLog> battleLog;
  if (o.battleLog) {
    battleLog.emplace(*o.battleLog);
    if (!battleLog->ok()) {
      std::fprintf(stderr, "nimbrel: cannot write the battle log '%s'\n", o.battleLog->c_str());
      return 2;
    }
  }
  try {
    return play(o, battleLog ? &*battleLog : nullptr);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "nimbrel: %s\n", e.what());
    return 1;
  }
}

}  // namespace nimbrel
