/*
 * Keeps the game level in Data::gameLevel, shared with the level bar, and writes it to the store
 * on every change made here. Only set redraws the bar by itself.
 */
#include "economy/level.h"

#include <algorithm>

#include "economy/data.h"
#include "economy/decimal_parse.h"
#include "economy/level_bar.h"
#include "economy/save_keys.h"
#include "platform/scene/services.h"

namespace nimbrel {

void Level::add() {
  // The sum is taken in 64 bits before the cap, so it cannot overflow; at 1000 the level stays
  // 1000.
  Data::gameLevel =
      static_cast<int32_t>(std::min<int64_t>(int64_t{Data::gameLevel} + 1, int64_t{MAX_LEVEL}));
  save();
}

void Level::load() {
  Data::gameLevel = platform::store().getInt(save_keys::GAME_LEVEL, 0);
}

void Level::save() {
  auto& store = platform::store();
  store.setInt(save_keys::GAME_LEVEL, Data::gameLevel);
  store.save();
}

void Level::refreshBar() {
  if (auto* bar = platform::scene().findObjectOfType<LevelBar>()) bar->refresh();
}

int32_t Level::getValue() {
  return Data::gameLevel;
}

void Level::set(const std::string& arg) {
  const auto parsed = parseDecimal<int32_t>(arg);
  if (!parsed) return;
  // Numbers outside the range are moved to its nearest end: "0" gives 1 and "5000" gives 1000.
  Data::gameLevel = std::clamp(*parsed, 1, MAX_LEVEL);
  save();
  refreshBar();
}

void Level::onSet(const std::string& arg) {
  set(arg);
}

}  // namespace nimbrel
