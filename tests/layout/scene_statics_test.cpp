/*
 * Checks that static state does not leak from one scene into the next. A table gives, for a group
 * of statics, a function that sets them to unusual values and one that tells whether they are back
 * at their defaults. The single test dirties them, builds a scene and checks, then dirties them
 * again, tears that scene down and checks once more. The components the accessors point at live in
 * a separate scene that outlasts the loop, so their own end can't do the resetting.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "audio/audio_controller.h"
#include "battle/clickable_area.h"
#include "combat/enemy.h"
#include "combat/spawner.h"
#include "economy/card.h"
#include "economy/data.h"
#include "economy/energy.h"
#include "economy/money.h"
#include "flow/app.h"
#include "flow/earnings_controller.h"
#include "flow/game_controller.h"
#include "flow/main_controller.h"
#include "flow/tutorial.h"
#include "hero/background.h"
#include "hero/collection_effect.h"
#include "hero/orb.h"
#include "hero/progress_bar.h"
#include "hero/vantor.h"
#include "platform/scene/scene.h"

namespace nimbrel {
namespace {

using platform::GameObject;

// Points a class's accessor at a component that lives in another scene, so only the reset
// (not the component's end) can empty it.
template <class T>
void point(GameObject& holder) {
  T::I = holder.addComponent<T>();
}

// The two functions must cover the same statics: one that is dirtied but not looked at would go
// unnoticed here.
struct Case {
  // Names the holder object and appears in the failure message.
  const char* what;
  std::function<void(GameObject&)> dirty;
  std::function<bool()> clean;
};

// The table is kept by hand, so a class that gains a static needs an entry or a longer one. The
// dirty value has to differ from the default, or the check would pass without any reset: money
// goes to 5 because 0 is what the reset leaves.
const Case kCases[] = {
    {"Data", [](GameObject&) { Data::isGame = true, Data::money = 5, Data::gameLevel = 7; },
     [] { return !Data::isGame && Data::money == 0 && Data::gameLevel == 0; }},
    {"Data energy and orb damage", [](GameObject&) { Data::energy = 3, Data::orbDamage = 9; },
     [] { return Data::energy == 0 && Data::orbDamage == 0; }},
    {"GameController flags",
     [](GameObject&) {
       GameController::isGameBoosted = true;
       GameController::isGameStopped = true;
       GameController::state = GameState::Running;
     },
     [] {
       return !GameController::isGameBoosted && !GameController::isGameStopped &&
              GameController::state == GameState::Off;
     }},
    {"GameController.I", point<GameController>, [] { return !GameController::I; }},
    {"MainController.I", point<MainController>, [] { return !MainController::I; }},
    {"App.I", point<App>, [] { return !App::I; }},
    {"EarningsController.I", point<EarningsController>, [] { return !EarningsController::I; }},
    {"AudioController.I", point<AudioController>, [] { return !AudioController::I; }},
    {"Money.I", point<Money>, [] { return !Money::I; }},
    {"Energy.I", point<Energy>, [] { return !Energy::I; }},
    {"Spawner", [](GameObject& h) { point<Spawner>(h), Spawner::enemyCount = 4; },
     [] { return !Spawner::I && Spawner::enemyCount == 0; }},
    {"ProgressBar",
     [](GameObject& h) {
       point<ProgressBar>(h), ProgressBar::levelMoney = 8, ProgressBar::isWin = true;
     },
     [] { return !ProgressBar::I && ProgressBar::levelMoney == 0 && !ProgressBar::isWin; }},
    {"Orb", [](GameObject& h) { point<Orb>(h), Orb::isFollowing = true; },
     [] { return !Orb::I && !Orb::isFollowing; }},
    {"Vantor", [](GameObject& h) { point<Vantor>(h), Vantor::isDestroying = true; },
     [] { return !Vantor::I && !Vantor::isDestroying; }},
    {"Card.cards", [](GameObject& h) { Card::cards.emplace_back(h.addComponent<Card>()); },
     [] { return Card::cards.empty(); }},
    {"Enemy.kills", [](GameObject&) { Enemy::kills = 6; }, [] { return Enemy::kills == 0; }},
    {"ClickableArea.isClicked", [](GameObject&) { ClickableArea::isClicked = true; },
     [] { return !ClickableArea::isClicked; }},
    {"Tutorial.isTutorial", [](GameObject&) { Tutorial::isTutorial = true; },
     [] { return !Tutorial::isTutorial; }},
    {"Background.ratio", [](GameObject&) { Background::ratio = 0.5f; },
     [] { return Background::ratio == 0.0f; }},
    {"CollectionEffect speeds",
     [](GameObject&) { CollectionEffect::minSpeed = 1.0f, CollectionEffect::maxSpeed = 2.0f; },
     [] { return CollectionEffect::minSpeed == 0.0f && CollectionEffect::maxSpeed == 0.0f; }},
};

TEST(SceneStatics, EveryClassWithStaticsStartsCleanWithASceneAndEndsCleanWithIt) {
  // Built before anything is dirtied, so its own construction can't hide a missing reset in the
  // loop.
  platform::Scene keeper(platform::Services{});
  for (const Case& c : kCases) {
    GameObject* holder = keeper.createObject(c.what);
    holder->setActive(false);  // its components never wake, whatever they are
    c.dirty(*holder);
    // Building the scene is the one step between dirtying and checking, so it must be what resets
    // the statics.
    auto scene = std::make_unique<platform::Scene>(platform::Services{});
    EXPECT_TRUE(c.clean()) << c.what << " when a scene is built";
    // The first check leaves the statics at their defaults, so they are dirtied again; otherwise
    // the check after the teardown would prove nothing. For an accessor this adds a second
    // component to the holder and points at that one.
    c.dirty(*holder);
    // Ends the new scene while the holder and its components are still alive in the keeper.
    scene.reset();
    EXPECT_TRUE(c.clean()) << c.what << " when a scene is torn down";
  }
}

}  // namespace
}  // namespace nimbrel
