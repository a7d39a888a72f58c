/*
 * Carries out a simulation request: tables go to stdout, progress and errors to stderr.
 * runSimulate() takes probe cells from the cache or plays them, calibrates a BattleModel on them
 * and simulates a career with it. The result becomes a CSV file, a table and, if asked for, a
 * chart that sets it against the default coefficients. An optional last step plays the real game
 * from a new save and compares its levels with those of the same model.
 */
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

std::vector<ProbeCell> probeCells(const SimulateRequest& request) {
  BattleProbe probe;
  probe.battlesPerCell = request.probeBattles;
  probe.seed = request.seed;
  // A missing or mismatching cache falls through to a fresh probe, whose cells then overwrite the
  // file.
  if (request.probeCache)
    if (auto cached = probe.load(*request.probeCache)) {
      std::fprintf(stderr, "probe: %zu cells read from %s\n", cached->size(),
                   request.probeCache->c_str());
      return *cached;
    }
  const auto start = Clock::now();
  const std::vector<ProbeCell> grid = probe.grid();
  probe.onProgress = [&](size_t done, size_t all) {
    // run() plays the cells in the order of grid() and counts them from 1, so done - 1 finds the
    // cell just played.
    const ProbeCell& c = grid[done - 1];
    std::fprintf(stderr, "probe: cell %zu of %zu (level %d, ship %d, orb %d), %.0f s\n", done, all,
                 c.level, c.shipLevel, c.orbLevel, secondsSince(start));
  };
  std::vector<ProbeCell> cells = probe.run();
  std::fprintf(stderr, "probe: %zu battles in %.1f s\n",
               cells.size() * size_t(probe.battlesPerCell), secondsSince(start));
  // A failed write costs only the cache; the cells in hand are still used.
  if (request.probeCache && !probe.save(*request.probeCache, cells))
    std::fprintf(stderr, "probe: could not write %s\n", request.probeCache->c_str());
  return cells;
}

// At even odds the logistic's sum is zero, and a ship at the game level adds nothing to it, which
// leaves -bias / perOrbLevel: a bias of 2.4 with 0.08 per level gives a lead of -30. Without a
// positive slope there is no such lead, and NAN is printed.
void printModel(const BattleModel& model) {
  std::fprintf(stderr, "model: orb share of damage %.3f\n", model.orbShare());
  for (const BattleModel::LevelFit& f : model.fits()) {
    // The orb lead at which half the battles are won, with a ship at the game level.
    const double half = f.perOrbLevel > 0.0 ? -f.bias / f.perOrbLevel : NAN;
    std::fprintf(stderr,
                 "model: level %4d  even odds at orb lead %6.1f  per orb level %.3f  per ship log "
                 "%.3f  loss pays %.2f  %.1f s a battle\n",
                 f.level, half, f.perOrbLevel, f.perShipLog, f.lossShare, f.seconds);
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

// Decides whether the chart needs a baseline, so it compares the four coefficients and ignores the
// other settings.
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
    // Comes after the assignments above, so that the price is loaded with the new coefficients in
    // place.
    card->loadPrice();
  }
  Card::refreshAll();
}

// The real game from a new save, played by the built-in player without a break, against the
// model of the same: the built-in player's buying rule, no absences.
std::vector<CalibrationPoint> check(const SimulateRequest& request, const BattleModel& model) {
  std::vector<CalibrationPoint> points;
  // A request for 500 battles gives points at 100, 300 and 500. One for 1000 already ends on a
  // fixed point, and the test below keeps it from being added twice.
  for (int64_t b : {int64_t{100}, int64_t{300}, int64_t{1000}, int64_t{3000}})
    if (b <= request.checkBattles) points.push_back({b, 0, 0});
  if (points.empty() || points.back().battles != request.checkBattles)
    points.push_back({request.checkBattles, 0, 0});
  const auto start = Clock::now();
  HeadlessGame game(request.seed);
  // The prices change after the first frame but before the built-in player acts, so it buys
  // nothing at the old ones.
  game.afterStart = [&] { usePrices(request.settings); };
  int64_t played = 0;
  int32_t level = 1;
  const bool finished = game.play(
      request.checkBattles,
      [&](const BattleRecord& r) {
        ++played;
        // The record holds the level the battle was fought at, so a win leaves the player one
        // higher.
        level = r.won ? r.level + 1 : r.level;
        for (CalibrationPoint& p : points)
          if (p.battles == played) p.realLevel = level;
        if (played % 50 == 0)
          std::fprintf(stderr, "check: %lld autoplayed battles, level %d, %.0f s\n",
                       static_cast<long long>(played), r.level, secondsSince(start));
      },
      kCheckBattleLimit);
  // Points beyond the last battle played keep a realLevel of 0, which printCheck() shows as not
  // reached.
  if (!finished)
    std::fprintf(stderr,
                 "check: after %lld battles a battle at level %d ran past three hours; the "
                 "autoplayed run stops there\n",
                 static_cast<long long>(played), level);
  SimulationSettings settings = request.settings;
  settings.buying = BuyingRule::Battle;
  // One sitting holds all the battles, so no absence pays income before the last of them is
  // fought.
  settings.battlesPerSitting = int32_t(request.checkBattles);
  settings.sittingsPerDay = 1;
  settings.maxBattles = request.checkBattles;
  const SimulationResult modelRun = simulate(settings, model, "check");
  for (CalibrationPoint& p : points) p.modelLevel = levelAfter(modelRun, p.battles);
  return points;
}

void printCheck(const std::vector<CalibrationPoint>& points) {
  std::printf("\nCalibration: levels reached by the built-in player and by the model\n\n");
  std::printf("| battles | autoplayed | model | difference |\n|---|---|---|---|\n");
  for (const CalibrationPoint& p : points) {
    if (p.realLevel == 0) {
      std::printf("| %lld | not reached | %d | |\n", static_cast<long long>(p.battles),
                  p.modelLevel);
      continue;
    }
    // A model level of 55 against an autoplayed 50 prints as +10.0 %.
    std::printf("| %lld | %d | %d | %+.1f %% |\n", static_cast<long long>(p.battles), p.realLevel,
                p.modelLevel, 100.0 * (p.modelLevel - p.realLevel) / std::max(1, p.realLevel));
  }
}

}  // namespace

// Finds the highest level first reached within that many battles. The counts never fall from one
// level to the next, so the last match wins: with levels 2, 3 and 4 reached after 1, 3 and 6
// battles, 5 battles give level 3. Levels past levelReached hold 0 and would match any count,
// hence the loop's bound.
int32_t levelAfter(const SimulationResult& result, int64_t battles) {
  int32_t level = 1;
  for (int32_t l = 2; l <= result.levelReached; ++l)
    if (result.battlesAtLevel[l] <= battles) level = l;
  return level;
}

// Returns 2 when a path is refused before the work starts, 1 when the CSV file or the chart cannot
// be written, and 0 otherwise. A cache that fails to be written later does not change the result.
int runSimulate(const SimulateRequest& request) {
  // The probe takes minutes: a file that could never be written is refused before it.
  for (const std::optional<std::string>& path :
       {std::optional<std::string>(request.csvPath), request.chartPath, request.probeCache})
    if (const std::string why = path ? platform::whyFileNotWritable(*path) : ""; !why.empty()) {
      std::fprintf(stderr, "nimbrel: cannot write %s: %s\n", path->c_str(), why.c_str());
      return 2;
    }
  const auto start = Clock::now();
  const BattleModel model = BattleModel::calibrate(probeCells(request));
  printModel(model);
  const SimulationResult run = simulate(request.settings, model, "run");
  if (!SimulationReport::writeCsv(request.csvPath, run.rows)) {
    std::fprintf(stderr, "nimbrel: could not write %s\n", request.csvPath.c_str());
    return 1;
  }
  std::fputs(SimulationReport::markdown(run.rows).c_str(), stdout);
  if (request.chartPath) {
    const SimulationSettings own;
    std::vector<SimulationChart::Series> series{
        {"these coefficients", {0.85f, 0.3f, 0.1f, 1.0f}, &run}};
    // Declared outside the branch because series keeps a pointer to it until the chart is saved.
    SimulationResult baseline;
    if (!sameCoefficients(own, request.settings)) {
      // Everything but the coefficients stays as requested, so the two curves differ by these
      // alone.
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
  // The files are already written by now, so breaking off this long run does not lose them.
  if (request.checkBattles > 0) printCheck(check(request, model));
  std::fprintf(stderr, "simulate: done in %.1f s\n", secondsSince(start));
  return 0;
}

}  // namespace nimbrel
