/*
 * Cuts simulated careers into bands of levels and prints them side by side. of() subtracts the
 * running totals stored at a band's two ends, using the career's final totals for a band it
 * stopped in. It returns a row for every milestone, reached or not, so that markdown() can find
 * the same band of each player by index.
 */
#include "tuning/player_bands.h"

#include <cstdio>
#include <sstream>

namespace nimbrel {

namespace {

std::string fixed(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

}  // namespace

std::vector<BandRow> PlayerBands::of(const SimulationResult& r, int32_t battlesPerSitting) {
  std::vector<BandRow> rows;
  int32_t from = 1;
  for (int32_t to : EconomySimulator::MILESTONES) {
    BandRow b;
    b.from = from;
    b.to = to;
    from = to;
    b.entered = r.levelReached >= b.from;
    if (!b.entered) {
      rows.push_back(b);
      continue;
    }
    b.crossed = r.levelReached >= b.to;
    const size_t f = size_t(b.from);
    const size_t t = size_t(b.to);
    // Level 1 is the start, with no battles before it, hence the 0.
    const double battles = double((b.crossed ? r.battlesAtLevel[t] : r.battles) -
                                  (b.from > 1 ? r.battlesAtLevel[f] : 0));
    const double wins = (b.crossed ? r.winsAtLevel[t] : r.wins) - r.winsAtLevel[f];
    const double seconds =
        (b.crossed ? r.playSecondsAtLevel[t] : r.playSeconds) - r.playSecondsAtLevel[f];
    // A run that stops at level 60 in the band from 50 to 100 has gained 10 levels there.
    const int32_t levels = (b.crossed ? b.to : r.levelReached) - b.from;
    b.winShare = battles > 0.0 ? wins / battles : 0.0;
    // A band the run stalled in costs at least the battles spent there for one more level.
    b.battlesPerLevel = battles / double(levels > 0 ? levels : 1);
    b.playHours = seconds / 3600.0;
    // For example, 10 wins in 40 battles over 2 levels is a share of 0.25 at 20 battles a level: a
    // wall if a sitting has 15.
    b.wall = battles > 0.0 && b.winShare < 0.5 && b.battlesPerLevel > double(battlesPerSitting);
    rows.push_back(b);
  }
  return rows;
}

std::string PlayerBands::markdown(const std::vector<std::string>& players,
                                  const std::vector<std::vector<BandRow>>& bands) {
  std::ostringstream o;
  o << "| levels |";
  for (const std::string& p : players) o << ' ' << p << ": won | battles a level | play hours |";
  o << "\n|---|";
  for (size_t i = 0; i < players.size(); ++i) o << "---|---|---|";
  o << '\n';
  for (size_t i = 0; !bands.empty() && i < bands.front().size(); ++i) {
    const BandRow& first = bands.front()[i];
    // The end level belongs to the next band, so 10 to 25 prints as 10-24.
    o << "| " << first.from << '-' << first.to - 1 << " |";
    for (const std::vector<BandRow>& player : bands) {
      const BandRow& b = player[i];
      if (!b.entered) {
        // The empty cells keep the row at three columns per player.
        o << " not reached | | |";
        continue;
      }
      o << ' ' << fixed(100.0 * b.winShare, 0) << " %" << (b.wall ? " (wall)" : "") << " | "
        << fixed(b.battlesPerLevel, 2) << (b.crossed ? "" : " (stuck)") << " | "
        << fixed(b.playHours, 2) << " |";
    }
    o << '\n';
  }
  return o.str();
}

}  // namespace nimbrel
