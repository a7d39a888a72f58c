/*
 * Formats milestone rows as CSV or as a Markdown table. Both formats take their cells from fields
 * and their titles from names, so the two lists must keep the same length and order. Cells are
 * joined without quoting, which works because they hold only numbers or nothing.
 */
#include "tuning/simulation_report.h"

#include <cstdio>
#include <fstream>

namespace nimbrel {

namespace {

// Output beyond 63 characters would be cut off by snprintf rather than overrun the buffer.
std::string fixed(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

std::vector<std::string> fields(const MilestoneRow& r) {
  // The level and ten empty cells keep an unreached row as wide as names().
  if (!r.reached) return {std::to_string(r.level), "", "", "", "", "", "", "", "", "", ""};
  return {std::to_string(r.level),    std::to_string(r.battles),    fixed(r.playHours, 2),
          fixed(r.days, 2),           fixed(r.battlesPerLevel, 2),  fixed(r.priceToReward, 2),
          fixed(r.idleShare, 3),      fixed(r.absenceToSitting, 3), std::to_string(r.shipLevel),
          std::to_string(r.orbLevel), std::to_string(r.incomeLevel)};
}

const std::vector<std::string>& names() {
  static const std::vector<std::string> n{
      "level",           "battles",    "play_hours",         "days",       "battles_per_level",
      "price_to_reward", "idle_share", "absence_to_sitting", "ship_level", "orb_level",
      "income_level"};
  return n;
}

std::string join(const std::vector<std::string>& parts, const std::string& glue) {
  std::string s;
  for (size_t i = 0; i < parts.size(); ++i) s += (i ? glue : "") + parts[i];
  return s;
}

}  // namespace

std::string SimulationReport::header() {
  return join(names(), ",");
}

std::string SimulationReport::row(const MilestoneRow& r) {
  return join(fields(r), ",");
}

std::string SimulationReport::csv(const std::vector<MilestoneRow>& rows) {
  std::string s = header() + "\n";
  for (const MilestoneRow& r : rows) s += row(r) + "\n";
  return s;
}

std::string SimulationReport::markdown(const std::vector<MilestoneRow>& rows) {
  std::string s = "| " + join(names(), " | ") + " |\n|";
  for (size_t i = 0; i < names().size(); ++i) s += "---|";
  s += "\n";
  for (const MilestoneRow& r : rows) {
    std::vector<std::string> f = fields(r);
    // Only the Markdown table spells this out, in the battles column; the CSV cell stays empty.
    if (!r.reached) f[1] = "not reached";
    s += "| " + join(f, " | ") + " |\n";
  }
  return s;
}

bool SimulationReport::writeCsv(const std::string& path, const std::vector<MilestoneRow>& rows) {
  std::ofstream out(path, std::ios::out | std::ios::trunc);
  out << csv(rows);
  // Buffered data may fail only when it reaches the file, so flushing first lets the returned
  // state cover that as well as a failed open.
  out.flush();
  return bool(out);
}

}  // namespace nimbrel
