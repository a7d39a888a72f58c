#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "autoplay/player_profile.h"
#include "platform/scene/scene.h"
#include "tuning/simulation_settings.h"

namespace nimbrel {

/// What the player asked for on the command line.
struct Options {
  bool help = false;
  bool version = false;
  bool headless = false;
  bool fullscreen = false;
  bool autoplay = false;
  /// Who the built-in player plays as (--autoplay=PROFILE).
  const PlayerProfile* player = &PlayerProfile::EXPERT;
  bool keysOnly = false;  // autoplay: the built-in player uses keys alone
  bool verbose = false;
  bool stats = false;  // print frame times, drawing share, peak memory and renderer at exit
  int64_t frames = 0;  // 0: until the window closes (or the autoplay ends)
  int width = platform::kDefaultScreenWidth;
  int height = platform::kDefaultScreenHeight;
  /// --size was given: it wins over the size the window kept from the last run.
  bool sizeAsked = false;
  int64_t battles = 0;  // autoplay: 0 means 3
  std::optional<uint64_t> seed;
  std::optional<std::string> dataDir;
  std::optional<std::string> screenshot;
  std::optional<std::string> font;
  std::optional<std::string> battleLog;  // autoplay: CSV file of one row per battle
  std::string renderer;                  // "software", "opengl", or empty: picked by the machine
  /// --remind N: show reminder N of the batch the desktop keeps, then exit (no window).
  std::optional<int64_t> remind;
  /// --simulate: run the economy simulator instead of the game.
  bool simulate = false;
  SimulateRequest simulation;
  bool simulationOptionSeen = false;
};

struct ParsedCommandLine {
  Options options;
  /// Empty when the command line is good; otherwise the message for the player.
  std::string error;
};

/// Reads the arguments after the program name. Never throws.
ParsedCommandLine parseCommandLine(const std::vector<std::string>& args);
/// The --help text.
std::string usageText();

}  // namespace nimbrel
