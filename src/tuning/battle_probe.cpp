/*
 * Measures how battles turn out by playing them in a headless game, and caches the measurements in
 * a text file. run() takes the cells of grid() in order and hands each to play(), which writes a
 * save for it, adds up its battles and returns the filled cell. save() heads the file with key(),
 * and load() accepts it only when that line matches the probe's current settings.
 */
#include "tuning/battle_probe.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "combat/enemy.h"
#include "combat/spawner.h"
#include "economy/data.h"
#include "economy/energy.h"
#include "economy/orb_card.h"
#include "economy/save_keys.h"
#include "tuning/headless_game.h"

namespace nimbrel {

namespace {

int64_t orbValueAt(int32_t level) {
  OrbCard card;
  card.level = level;
  card.calcValue();
  return card.value;
}

void writeSave(platform::SettingsStore& store, const ProbeCell& cell) {
  using namespace save_keys;
  // Defaults go in first, so that the cell's own figures overwrite them. The ship's value is
  // stored as its level itself, while the orb's comes from the card's formula.
  writeFirstLaunchDefaults(store);
  store.setInt(GAME_LEVEL, cell.level);
  store.setLong(MONEY, 0);
  store.setInt(VANTOR_LEVEL, cell.shipLevel);
  store.setLong(VANTOR, cell.shipLevel);
  store.setInt(ORB_LEVEL, cell.orbLevel);
  store.setLong(ORB, orbValueAt(cell.orbLevel));
  store.save();
}

// Puts the save back where the cell began, so that the next battle is fought at the same
// level and the built-in player finds nothing to buy.
void rewind(platform::SettingsStore& store, int32_t level) {
  Data::gameLevel = level;
  Data::money = 0;
  store.setInt(save_keys::GAME_LEVEL, level);
  store.setLong(save_keys::MONEY, 0);
  store.save();
  // A refill spares the next battle a wait for energy, which would count toward the give-up limit.
  if (Energy::I) Energy::I->add(Energy::MAX_ENERGY);
}

// Ten minutes of one battle: longer than any player would keep at it.
constexpr double kGiveUpSeconds = 600.0;

constexpr const char* kHeader =
    "level,ship_level,orb_level,battles,wins,loss_shares,seconds,orb_damage,total_damage";

}  // namespace

std::vector<ProbeCell> BattleProbe::grid() const {
  std::vector<ProbeCell> cells;
  for (int32_t level : levels)
    for (double fraction : shipFractions)
      for (int32_t lead : orbLeads) {
        ProbeCell c;
        c.level = level;
        c.shipLevel = std::max<int32_t>(1, int32_t(std::lround(level * fraction)));
        c.orbLevel = std::max<int32_t>(1, level + lead);
        // Clamping makes cells coincide: at game level 1 all three fractions give ship level 1 and
        // the first six leads give orb level 1, so 21 combinations leave two cells.
        const bool seen = std::any_of(cells.begin(), cells.end(), [&](const ProbeCell& o) {
          return o.level == c.level && o.shipLevel == c.shipLevel && o.orbLevel == c.orbLevel;
        });
        if (!seen) cells.push_back(c);
      }
  return cells;
}

ProbeCell BattleProbe::play(ProbeCell cell, uint64_t cellSeed) const {
  HeadlessGame game(cellSeed);
  game.player = player;
  writeSave(game.store, cell);
  const auto killedShare = [] {
    return Spawner::enemyCount > 0 ? double(Enemy::kills) / double(Spawner::enemyCount) : 0.0;
  };
  const bool finished = game.play(
      battlesPerCell,
      [&](const BattleRecord& r) {
        ++cell.battles;
        if (r.won)
          ++cell.wins;
        else
          cell.lossShares += killedShare();
        cell.seconds += r.seconds;
        for (size_t i = 0; i < r.damage.size(); ++i) {
          cell.totalDamage += r.damage[i];
          // Whatever the hero's bullets did not deal counts as the orb's damage.
          if (DamageSource(i) != DamageSource::HeroBullet) cell.orbDamage += r.damage[i];
        }
        rewind(game.store, cell.level);
      },
      kGiveUpSeconds);
  // A battle that neither side can end is one a player gives up: a loss, paid for its kills.
  if (!finished) {
    // Giving up ends the whole cell, so cell.battles may stay below battlesPerCell.
    ++cell.battles;
    cell.lossShares += killedShare();
    cell.seconds += game.secondsInBattle();
  }
  // Ended only now, because killedShare() above still needs the static counters that the teardown
  // resets.
  game.end();
  return cell;
}

std::vector<ProbeCell> BattleProbe::run() const {
  std::vector<ProbeCell> cells = grid();
  for (size_t i = 0; i < cells.size(); ++i) {
    // The seed depends on the cell's place in the grid, so cell 5 can be replayed alone with seed
    // + 5.
    cells[i] = play(cells[i], seed + i);
    if (onProgress) onProgress(i + 1, cells.size());
  }
  return cells;
}

std::string BattleProbe::key() const {
  std::ostringstream o;
  o << "probe player=" << player->name << " battles=" << battlesPerCell << " seed=" << seed
    << " levels=";
  for (int32_t l : levels) o << l << ' ';
  o << "orb=";
  for (int32_t l : orbLeads) o << l << ' ';
  o << "ship=";
  for (double f : shipFractions) o << f << ' ';
  return o.str();
}

std::optional<std::vector<ProbeCell>> BattleProbe::load(const std::string& path) const {
  std::ifstream in(path);
  std::string line;
  if (!std::getline(in, line) || line != key()) return std::nullopt;
  if (!std::getline(in, line) || line != kHeader) return std::nullopt;
  std::vector<ProbeCell> cells;
  while (std::getline(in, line)) {
    std::istringstream row(line);
    ProbeCell c;
    char comma = 0;
    row >> c.level >> comma >> c.shipLevel >> comma >> c.orbLevel >> comma >> c.battles >> comma >>
        c.wins >> comma >> c.lossShares >> comma >> c.seconds >> comma >> c.orbDamage >> comma >>
        c.totalDamage;
    if (!row || c.battles <= 0) return std::nullopt;
    cells.push_back(c);
  }
  // A file cut off between two rows still parses, so the number of rows is checked as well.
  if (cells.size() != grid().size()) return std::nullopt;
  return cells;
}

bool BattleProbe::save(const std::string& path, const std::vector<ProbeCell>& cells) const {
  std::ofstream out(path, std::ios::out | std::ios::trunc);
  out << key() << '\n' << kHeader << '\n';
  // Seventeen significant digits bring a double back exactly when load() reads it.
  out.precision(17);
  for (const ProbeCell& c : cells)
    out << c.level << ',' << c.shipLevel << ',' << c.orbLevel << ',' << c.battles << ',' << c.wins
        << ',' << c.lossShares << ',' << c.seconds << ',' << c.orbDamage << ',' << c.totalDamage
        << '\n';
  // Flushing first lets a write error that the buffer held back show in the result.
  out.flush();
  return bool(out);
}

}  // namespace nimbrel
