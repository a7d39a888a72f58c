#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "economy/card_settings.h"

namespace nimbrel {

/// How the simulated player spends money.
enum class BuyingRule {
  /// The built-in player's rule: the ship or orb level worth most per coin; never income.
  Battle,
  /// The same, but first an income level whenever it costs no more than the orb's next one.
  Income,
  /// The casual player's: whatever card is cheapest, the moment it can be paid for.
  Cheapest,
};

/// Everything the economy simulator can be asked to vary; the defaults are the game's own.
struct SimulationSettings {
  double shipPrice = HERO_CARD_SETTINGS.priceCoeff;
  double orbPrice = ORB_CARD_SETTINGS.priceCoeff;
  double incomePrice = EARNINGS_CARD_SETTINGS.priceCoeff;
  double incomeValue = EARNINGS_CARD_SETTINGS.valueCoeff;
  /// The largest multiple the battle's and the absence's collect controls offer.
  int32_t battleCollect = 3;
  int32_t incomeCollect = 2;
  int32_t battlesPerSitting = 25;
  int32_t sittingsPerDay = 6;
  /// Time away between two sittings of a day; the night takes the rest of the day.
  double hoursAway = 3.0;
  /// Seconds a player spends in the hub around each battle.
  double hubSeconds = 5.0;
  BuyingRule buying = BuyingRule::Income;
  /// The run stops here even if level 1000 is not reached.
  int64_t maxBattles = 200000;
};

/// The --simulate command: the settings plus where its results and its probe cache go.
struct SimulateRequest {
  SimulationSettings settings;
  std::string csvPath;
  std::optional<std::string> chartPath;
  /// Probe results are kept here and read back when they match the probe asked for.
  std::optional<std::string> probeCache;
  /// Real battles per cell of the probe's grid.
  int32_t probeBattles = 3;
  /// Also plays whole autoplayed runs of this many battles and compares them with the model.
  int64_t checkBattles = 0;
  uint64_t seed = 1;
};

}  // namespace nimbrel
