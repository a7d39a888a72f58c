#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "autoplay/battle_record.h"
#include "autoplay/orb_pilot.h"
#include "autoplay/player_profile.h"
#include "battle/damage_tally.h"
#include "platform/base/math.h"
#include "platform/scene/component.h"

namespace nimbrel {

namespace platform {
class Button;
class GameObject;
}  // namespace platform

/// What an autoplayed session did.
struct AutoplaySummary {
  int64_t battlesWon = 0;
  int64_t battlesLost = 0;
  int32_t levelReached = 0;
  int64_t moneyEarned = 0;
  int64_t moneySpent = 0;
  int64_t upgradesBought = 0;
  int64_t revivesTaken = 0;
  /// Hit points taken from enemies, by source, over the whole session.
  DamageTally::Totals damage{};
  double gameSeconds = 0.0;
  double simulatedSeconds = 0.0;
  double realSeconds = 0.0;
  /// All the damage the orb dealt (touch, contact and particles).
  int64_t orbDamage() const;
  /// All the damage dealt, orb and ship.
  int64_t totalDamage() const;
  /// The one-screen text; with realTime false the line of real time is left out.
  std::string text(bool realTime = true) const;
};

/// A built-in player: plays from the hub through the controls a player would use, steers the
/// orb through the pointer (see OrbPilot), takes the revive and the larger collect, buys the
/// upgrade its profile chooses (see UpgradeAdvisor), and stops the game after its battles. Its
/// hand never moves the pointer faster than the profile allows, from one frame to the next.
/// With keysOnly it does all of it as a player on a keyboard: the orb by held direction keys in
/// eight ways, every control by moving the focus onto it and pressing it, through the input
/// queue.
class Autoplayer : public platform::Component {
 public:
  int64_t battles = 3;
  /// Who plays; set before the first frame.
  const PlayerProfile* profile = &PlayerProfile::EXPERT;
  bool keysOnly = false;
  /// Called once per battle, after its money was collected.
  std::function<void(const BattleRecord&)> onBattle;
  const AutoplaySummary& summary() const { return summary_; }
  bool finished() const { return finished_; }

  void start() override;
  void update() override;
  /// A run stopped from outside (a signal, the window closed) is a focus loss first, so the
  /// summary then tells how far the player got.
  void onApplicationFocus(bool hasFocus) override;

 private:
  void inHub();
  void inBattle();
  bool handleOverlays();
  void collect(platform::GameObject& overlay, bool won);
  void beginCollect(bool won);
  void endCollect();
  bool handleOverlaysByKeys();
  /// Moves the focus one step toward the control, or presses it once focused; true on the
  /// press.
  bool pressByKeys(platform::Button* control);
  void steerByKeys();
  /// Holds the direction keys for that steering (zero: none).
  void steer(platform::Vec2 v);
  void startBattle();
  bool buyUpgrade();
  double orbShare() const;
  void steerOrb();
  void releasePointer();
  platform::Vec2 reach(platform::Vec2 wanted) const;
  void finish();
  /// The level, the times: what the summary tells of where the run is now.
  void noteProgress();

  AutoplaySummary summary_;
  BattleRecord battle_;
  DamageTally::Totals damageAtStart_{};
  double battleBegan_ = 0.0;
  std::optional<OrbPilot> pilot_;
  // Where the hand last put the pointer, if it has touched the screen yet.
  std::optional<platform::Vec2> hand_;
  std::chrono::steady_clock::time_point began_;
  float idle_ = 0.0f;
  int32_t framesOnOrbit_ = 0;
  int64_t moneyBeforeCollect_ = 0;
  platform::Vec2 keysHeld_;
  /// What to count once the control pressed by keys has acted, a frame later.
  std::function<void()> afterPress_;
  /// Frames to wait for a press or Back to take effect: the dispatcher acts on it in the next
  /// frame and what it closes goes at that frame's end.
  int32_t settling_ = 0;
  bool pressed_ = false;
  bool finished_ = false;
  bool battleOn_ = false;
};

}  // namespace nimbrel
