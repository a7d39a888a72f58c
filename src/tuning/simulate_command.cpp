#include "tuning/simulate_command.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "economy/card.h"
#include "economy/card_settings.h"
#include "platform/base/writable_path.h"
#include "tuning/battle_probe.h"
#include "tuning/headless_game.h"
#include "tuning/player_bands.h"
#include "tuning/simulation_chart.h"
#include "tuning/simulation_report.h"

namespace nimbrel {

namespace {

using Clock = std::chrono::steady_clock;

// A single-kind level can hold a weak player in one battle for over an hour of game time; the
// check waits that out, as the player would, up to this many seconds.
constexpr double kCheckBattleLimit = 3.0 * 3600.0;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Each player's probe is kept in a file of its own: the cache's name with the player's added.
std::optional<std::string> cacheOf(const SimulateRequest& request, const PlayerProfile& player) {
  if (!request.probeCache) return std::nullopt;
  return *request.probeCache + "." + std::string(player.name);
}

std::vector<ProbeCell> probeCells(const SimulateRequest& request, const PlayerProfile& player) {
  BattleProbe probe;
  probe.battlesPerCell = request.probeBattles;
  probe.seed = request.seed;
  probe.player = &player;
  const std::optional<std::string> cache = cacheOf(request, player);
  if (cache)
    if (auto cached = probe.load(*cache)) {
      std::fprintf(stderr, "probe %s: %zu cells read from %s\n", probe.player->name.data(),
                   cached->size(), cache->c_str());
      return *cached;
    }
  const auto start = Clock::now();
  const std::vector<ProbeCell> grid = probe.grid();
  probe.onProgress = [&](size_t done, size_t all) {
    const ProbeCell& c = grid[done - 1];
    std::fprintf(stderr, "probe %s: cell %zu of %zu (level %d, ship %d, orb %d), %.0f s\n",
                 player.name.data(), done, all, c.level, c.shipLevel, c.orbLevel,
                 secondsSince(start));
  };
  std::vector<ProbeCell> cells = probe.run();
  std::fprintf(stderr, "probe %s: %zu battles in %.1f s\n", player.name.data(),
               cells.size() * size_t(probe.battlesPerCell), secondsSince(start));
  if (cache && !probe.save(*cache, cells))
    std::fprintf(stderr, "probe: could not write %s\n", cache->c_str());
  return cells;
}

void printModel(const BattleModel& model, const PlayerProfile& player) {
  std::fprintf(stderr, "model %s: orb share of damage %.3f\n", player.name.data(),
               model.orbShare());
  for (const BattleModel::LevelFit& f : model.fits()) {
    // The orb lead at which half the battles are won, with a ship at the game level.
    const double half = f.perOrbLevel > 0.0 ? -f.bias / f.perOrbLevel : NAN;
    std::fprintf(
        stderr,
        "model %s: level %4d  even odds at orb lead %6.1f  per orb level %.3f  per ship log "
        "%.3f  loss pays %.2f  %.1f s a battle\n",
        player.name.data(), f.level, half, f.perOrbLevel, f.perShipLog, f.lossShare, f.seconds);
  }
}

SimulationResult simulate(const SimulationSettings& settings, const BattleModel& model,
                          const char* name) {
  EconomySimulator sim(settings, model);
  sim.onProgress = [name](int32_t level, int64_t battles) {
    std::fprintf(stderr, "simulate %s: level %d after %lld battles\n", name, level,
                 static_cast<long long>(battles));
  };
  return sim.run();
}

bool sameCoefficients(const SimulationSettings& a, const SimulationSettings& b) {
  return a.shipPrice == b.shipPrice && a.orbPrice == b.orbPrice && a.incomePrice == b.incomePrice &&
         a.incomeValue == b.incomeValue;
}

// Gives the running game's cards the coefficients asked for.
void usePrices(const SimulationSettings& s) {
  for (auto& ref : Card::cards) {
    Card* card = ref.get();
    if (!card) continue;
    if (card->cardType == HERO_CARD_SETTINGS.cardType) card->priceCoeff = s.shipPrice;
    if (card->cardType == ORB_CARD_SETTINGS.cardType) card->priceCoeff = s.orbPrice;
    if (card->cardType == EARNINGS_CARD_SETTINGS.cardType) {
      card->priceCoeff = s.incomePrice;
      card->valueCoeff = s.incomeValue;
    }
    card->loadPrice();
  }
  Card::refreshAll();
}

// The simulator's settings for a player: one who buys the cheapest card buys it there too.
SimulationSettings settingsFor(SimulationSettings s, const PlayerProfile& player) {
  if (player.buying == UpgradeChoice::Cheapest) s.buying = BuyingRule::Cheapest;
  return s;
}

// The real game from a new save, played by the built-in player without a break, against the
// model of the same: the player's buying rule, no absences.
std::vector<CalibrationPoint> check(const SimulateRequest& request, const BattleModel& model,
                                    const PlayerProfile& player) {
  std::vector<CalibrationPoint> points;
  for (int64_t b : {int64_t{100}, int64_t{300}, int64_t{1000}, int64_t{3000}})
    if (b <= request.checkBattles) points.push_back({b, 0, 0});
  if (points.empty() || points.back().battles != request.checkBattles)
    points.push_back({request.checkBattles, 0, 0});
  const auto start = Clock::now();
  HeadlessGame game(request.seed);
  game.player = &player;
  game.afterStart = [&] { usePrices(request.settings); };
  int64_t played = 0;
  int32_t level = 1;
  const bool finished = game.play(
      request.checkBattles,
      [&](const BattleRecord& r) {
        ++played;
        level = r.won ? r.level + 1 : r.level;
        for (CalibrationPoint& p : points)
          if (p.battles == played) p.realLevel = level;
        if (played % 50 == 0)
          std::fprintf(stderr, "check %s: %lld autoplayed battles, level %d, %.0f s\n",
                       player.name.data(), static_cast<long long>(played), r.level,
                       secondsSince(start));
      },
      kCheckBattleLimit);
  if (!finished)
    std::fprintf(stderr,
                 "check: after %lld battles a battle at level %d ran past three hours; the "
                 "autoplayed run stops there\n",
                 static_cast<long long>(played), level);
  SimulationSettings settings = request.settings;
  settings.buying = BuyingRule::Battle;
  settings = settingsFor(settings, player);
  settings.battlesPerSitting = int32_t(request.checkBattles);
  settings.sittingsPerDay = 1;
  settings.maxBattles = request.checkBattles;
  const SimulationResult modelRun = simulate(settings, model, "check");
  for (CalibrationPoint& p : points) p.modelLevel = levelAfter(modelRun, p.battles);
  return points;
}

void printCheck(const std::vector<CalibrationPoint>& points, const PlayerProfile& player) {
  std::printf("\nCalibration (%s): levels reached by the built-in player and by the model\n\n",
              player.name.data());
  std::printf("| battles | autoplayed | model | difference |\n|---|---|---|---|\n");
  for (const CalibrationPoint& p : points) {
    if (p.realLevel == 0) {
      std::printf("| %lld | not reached | %d | |\n", static_cast<long long>(p.battles),
                  p.modelLevel);
      continue;
    }
    std::printf("| %lld | %d | %d | %+.1f %% |\n", static_cast<long long>(p.battles), p.realLevel,
                p.modelLevel, 100.0 * (p.modelLevel - p.realLevel) / std::max(1, p.realLevel));
  }
}

struct PlayerRun {
  const PlayerProfile* player;
  BattleModel model;
  SimulationResult run;
};

// Each player's win rate and pace by band of levels, side by side, and where one hits a wall.
void printPlayers(const std::vector<PlayerRun>& players, int32_t battlesPerSitting) {
  std::vector<std::string> names;
  std::vector<std::vector<BandRow>> bands;
  for (const PlayerRun& p : players) {
    names.emplace_back(p.player->name);
    bands.push_back(PlayerBands::of(p.run, battlesPerSitting));
  }
  std::printf("\nWin rate and pace by player (the same sittings and prices)\n\n%s",
              PlayerBands::markdown(names, bands).c_str());
  for (size_t i = 0; i < players.size(); ++i)
    for (const BandRow& b : bands[i])
      if (b.wall)
        std::printf(
            "\nwall: the %s player wins %.0f %% of its battles at levels %d-%d and needs "
            "%.1f battles a level, more than a sitting's %d\n",
            names[i].c_str(), 100.0 * b.winShare, b.from, b.to - 1, b.battlesPerLevel,
            battlesPerSitting);
}

}  // namespace

int32_t levelAfter(const SimulationResult& result, int64_t battles) {
  int32_t level = 1;
  for (int32_t l = 2; l <= result.levelReached; ++l)
    if (result.battlesAtLevel[l] <= battles) level = l;
  return level;
}

int runSimulate(const SimulateRequest& request) {
  // The probe takes minutes: a file that could never be written is refused before it.
  std::vector<std::optional<std::string>> paths{request.csvPath, request.chartPath};
  for (const PlayerProfile* p : PlayerProfile::ALL) paths.push_back(cacheOf(request, *p));
  for (const std::optional<std::string>& path : paths)
    if (const std::string why = path ? platform::whyFileNotWritable(*path) : ""; !why.empty()) {
      std::fprintf(stderr, "nimbrel: cannot write %s: %s\n", path->c_str(), why.c_str());
      return 2;
    }
  const auto start = Clock::now();
  std::vector<PlayerRun> players;
  for (const PlayerProfile* p : PlayerProfile::ALL) {
    BattleModel model = BattleModel::calibrate(probeCells(request, *p));
    printModel(model, *p);
    SimulationResult run = simulate(settingsFor(request.settings, *p), model, p->name.data());
    players.push_back({p, std::move(model), std::move(run)});
  }
  // The expert's career is the game's curve: the table, the CSV and the chart.
  const SimulationResult& run = players.back().run;
  const BattleModel& model = players.back().model;
  if (!SimulationReport::writeCsv(request.csvPath, run.rows)) {
    std::fprintf(stderr, "nimbrel: could not write %s\n", request.csvPath.c_str());
    return 1;
  }
  std::fputs(SimulationReport::markdown(run.rows).c_str(), stdout);
  if (request.chartPath) {
    const SimulationSettings own;
    std::vector<SimulationChart::Series> series{
        {"these coefficients", {0.85f, 0.3f, 0.1f, 1.0f}, &run}};
    SimulationResult baseline;
    if (!sameCoefficients(own, request.settings)) {
      SimulationSettings s = request.settings;
      s.shipPrice = own.shipPrice;
      s.orbPrice = own.orbPrice;
      s.incomePrice = own.incomePrice;
      s.incomeValue = own.incomeValue;
      baseline = simulate(s, model, "baseline");
      series.push_back({"the game's own", {0.45f, 0.45f, 0.55f, 1.0f}, &baseline});
    }
    if (!SimulationChart::save(*request.chartPath, series)) {
      std::fprintf(stderr, "nimbrel: could not write %s\n", request.chartPath->c_str());
      return 1;
    }
  }
  printPlayers(players, request.settings.battlesPerSitting);
  if (request.checkBattles > 0)
    for (const PlayerRun& p : players) printCheck(check(request, p.model, *p.player), *p.player);
  std::fprintf(stderr, "simulate: done in %.1f s\n", secondsSince(start));
  return 0;
}

}  // namespace nimbrel
