/*
 * Defines the built-in profiles and looks them up or lists them by walking one table, so a profile
 * missing from that table cannot be found by name.
 */
#include "autoplay/player_profile.h"

namespace nimbrel {

// After the name come pointer speed, reaction seconds and aim noise, in the struct's field order.
const PlayerProfile PlayerProfile::CASUAL{"casual", 9.0f, 0.25f, 0.25f, UpgradeChoice::Cheapest};
const PlayerProfile PlayerProfile::SKILLED{"skilled", 18.0f, 0.18f, 0.1f, UpgradeChoice::Worth};
const PlayerProfile PlayerProfile::EXPERT{"expert", 0.0f, 0.0f, 0.0f, UpgradeChoice::Worth};
const std::array<const PlayerProfile*, 3> PlayerProfile::ALL{&CASUAL, &SKILLED, &EXPERT};

const PlayerProfile* PlayerProfile::named(std::string_view name) {
  for (const PlayerProfile* p : ALL)
    if (p->name == name) return p;
  return nullptr;
}

std::string PlayerProfile::names() {
  std::string s;
  for (const PlayerProfile* p : ALL) {
    if (!s.empty()) s += '|';
    s.append(p->name);
  }
  return s;
}

}  // namespace nimbrel
