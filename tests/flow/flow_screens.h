/*
 * Takes a test's world to a named screen by playing there, so that a test can walk a table of
 * screens without knowing how one is reached. An entry that needs a battle saves a level, restarts
 * the game, enters the battle, lets it run a second and then performs its last step. The hub,
 * earnings, settings and quit entries launch nothing and go on from the world as it stands, so its
 * state on entry matters to them.
 */
#pragma once

#include <functional>
#include <ostream>
#include <vector>

#include "economy/data.h"
#include "economy/earnings.h"
#include "flow/app.h"
#include "flow_world.h"
#include "hero/progress_bar.h"

namespace nimbrel::testing {

/// A screen a player meets in the flow, reached the way play reaches it.
struct FlowScreen {
  const char* name;
  std::function<void(GameWorld&)> reach;
  /// The overlay's root object name, or nullptr for a screen without one.
  const char* overlay = nullptr;
};

inline void PrintTo(const FlowScreen& s, std::ostream* os) {
  *os << s.name;
}

// The order is fixed: the level is saved before the start, and `then` runs a second into the
// battle, so it can rely on the hero and the bar.
inline void battleThen(GameWorld& w, int level, const std::function<void(GameWorld&)>& then) {
  launchAt(w, level);
  enterBattle(w);
  w.seconds(1.0f);
  then(w);
}

/// A battle far into the game with many enemies on the field, the hero kept alive.
inline void crowdedBattle(GameWorld& w) {
  launchAt(w, 150);
  enterBattle(w);
  for (int i = 0; i < 12; ++i) {
    // Renewed every half second for 2 s, so one grant overlaps the next through the 12 x 0.5 = 6 s
    // of play.
    if (Vantor::I) Vantor::I->getInvulnerability(2.0f);
    w.seconds(0.5f);
  }
}

/// The hub, a battle and every overlay.
inline const std::vector<FlowScreen>& flowScreens() {
  // Built on the first call and kept for the whole run, so a caller may hold a pointer to an
  // entry.
  static const std::vector<FlowScreen> screens = {
      {"hub", [](GameWorld& w) { w.seconds(1.0f); }},
      {"battle", [](GameWorld& w) { battleThen(w, 12, [](GameWorld& g) { g.seconds(2.0f); }); }},
      {"pause",
       [](GameWorld& w) {
         battleThen(w, 10, [](GameWorld& g) {
           g.tap(*g.roots.footer[0]);
           g.seconds(0.5f);
         });
       },
       "Pause"},
      {"revive",
       [](GameWorld& w) {
         battleThen(w, 3, [](GameWorld& g) {
           loseHero();
           // Past the 1 s that the end of a battle waits before its overlay.
           g.seconds(1.6f);
         });
       },
       "Revive"},
      {"gameover-win",
       [](GameWorld& w) {
         battleThen(w, 3, [](GameWorld& g) {
           ProgressBar::I->addMoney(12345);
           killLastEnemy();
           g.seconds(1.6f);
         });
       },
       "Gameover"},
      {"gameover-loss",
       [](GameWorld& w) {
         battleThen(w, 3, [](GameWorld& g) {
           loseHero();
           // Long enough for the revive offer to come up, go unanswered and give way to the
           // result.
           g.seconds(5.0f);
         });
       },
       "Gameover"},
      {"earnings",
       [](GameWorld& w) {
         w.waitForInput();
         Earnings::suspended(987654);
         App::I->callEarnings(987654);
         w.seconds(0.5f);
       },
       "Earnings"},
      {"settings",
       [](GameWorld& w) {
         w.waitForInput();
         w.tap(*w.find("Settings"));
         w.seconds(0.5f);
       },
       "Settings"},
      {"rate-us",
       [](GameWorld& w) {
         launchAt(w, 4);
         w.seconds(1.0f);
       },
       "RateUs"},
      {"tutorial",
       [](GameWorld& w) {
         launchAt(w, 1);
         enterBattle(w);
         w.seconds(3.6f);
       },
       "Tutorial"},
      {"quit",
       [](GameWorld& w) {
         w.waitForInput();
         w.scene().input().act(platform::InputAction::Back);
         w.seconds(0.5f);
       },
       "Quit"},
  };
  return screens;
}

}  // namespace nimbrel::testing
