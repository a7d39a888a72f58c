/*
 * Turns battle records into comma-separated lines in a file opened once and emptied at the start.
 * The header and the row builder spell out the columns separately, so both must keep the same
 * order.
 */
#include "autoplay/battle_log.h"

#include <cstdio>

namespace nimbrel {

BattleLog::BattleLog(const std::string& path) : out_(path, std::ios::out | std::ios::trunc) {
  if (out_) out_ << header() << '\n' << std::flush;
}

std::string BattleLog::header() {
  return "level,won,reward,money,hero_level,orb_level,earnings_level,"
         "orb_touch_damage,orb_contact_damage,orb_particle_damage,ship_damage,seconds";
}

std::string BattleLog::row(const BattleRecord& r) {
  std::string s = std::to_string(r.level) + (r.won ? ",1," : ",0,") + std::to_string(r.reward) +
                  "," + std::to_string(r.money) + "," + std::to_string(r.heroLevel) + "," +
                  std::to_string(r.orbLevel) + "," + std::to_string(r.earningsLevel);
  // Adds one column per DamageSource, in the enum's order; a new source needs its name at the same
  // place in the header.
  for (int64_t d : r.damage) s.append(",").append(std::to_string(d));
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, ",%.2f", r.seconds);
  return s + seconds;
}

void BattleLog::write(const BattleRecord& record) {
  out_ << row(record) << '\n' << std::flush;
}

}  // namespace nimbrel
