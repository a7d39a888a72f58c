#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "platform/component.h"
#include "platform/math.h"

namespace nimbrel {

/// What an autoplayed session did.
struct AutoplaySummary {
  int64_t battlesWon = 0;
  int64_t battlesLost = 0;
  int32_t levelReached = 0;
  int64_t moneyEarned = 0;
  int64_t moneySpent = 0;
  int64_t upgradesBought = 0;
  int64_t revivesTaken = 0;
  double gameSeconds = 0.0;
  double simulatedSeconds = 0.0;
  double realSeconds = 0.0;
  /// The one-screen text; with realTime false the line of real time is left out.
  std::string text(bool realTime = true) const;
};

/// A built-in player: plays from the hub through the controls a player would use, steers the
/// orb at the nearest enemy with the pointer, takes the revive, collects, buys what it can
/// afford, and stops the game after its battles.
class Autoplayer : public platform::Component {
 public:
  int64_t battles = 3;
  const AutoplaySummary& summary() const { return summary_; }
  bool finished() const { return finished_; }

  void start() override;
  void update() override;

 private:
  void inHub();
  void inBattle();
  bool handleOverlays();
  void steerOrb();
  void releasePointer();
  void finish();

  AutoplaySummary summary_;
  std::chrono::steady_clock::time_point began_;
  int64_t moneyBefore_ = 0;
  float idle_ = 0.0f;
  bool pressed_ = false;
  bool finished_ = false;
  bool battleOn_ = false;
};

}  // namespace nimbrel
