#pragma once

#include <cstdint>
#include <functional>

#include "autoplay/autoplayer.h"
#include "layout/headless_host.h"

namespace nimbrel {

/// The real game without a window, on a store of its own in memory and a clock that follows
/// the frames, played by the built-in player.
class HeadlessGame : private HeadlessHost {
 public:
  /// seed: of the scene's random source, so that a run repeats.
  explicit HeadlessGame(uint64_t seed);
  ~HeadlessGame();
  HeadlessGame(const HeadlessGame&) = delete;
  HeadlessGame& operator=(const HeadlessGame&) = delete;

  /// The saved progress the game starts from; fill before play() (empty: a first launch).
  using HeadlessHost::store;
  /// Who the built-in player plays as.
  const PlayerProfile* player = &PlayerProfile::EXPERT;
  /// Called once the game's first frame has run, before the built-in player acts.
  std::function<void()> afterStart;

  /// Starts the game and lets the built-in player play that many battles; onBattle is called
  /// after each one's collect. Stops early, returning false, when one battle (with its wait
  /// for energy) runs past secondsPerBattle of simulated time.
  bool play(int64_t battles, std::function<void(const BattleRecord&)> onBattle = {},
            double secondsPerBattle = 1800.0);
  /// Tears the scene down; read the game's statics before calling this.
  void end();
  /// Simulated seconds since the last battle was collected (or the game began).
  double secondsInBattle() const { return secondsInBattle_; }

 private:
  uint64_t seed_;
  double secondsInBattle_ = 0.0;
};

}  // namespace nimbrel
