#pragma once

#include <gtest/gtest.h>

#include <string>

#include "combat/enemy.h"
#include "combat/spawner.h"
#include "flow/app.h"
#include "hero/progress_bar.h"
#include "hero/vantor.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "support/game_world.h"

namespace nimbrel::testing {

/// Restarts the game on a saved level, as a player who got that far would start it.
inline void launchAt(GameWorld& w, int level) {
  w.store.setInt("GameLevel", level);
  w.store.save();
  w.start();
}

/// Presses play after the start-up and waits out the hero's move into place.
inline void enterBattle(GameWorld& w) {
  w.waitForInput();
  App::I->onPlayClick();
  w.seconds(1.2f);
}

/// The hero's destruction, as the last hit would cause it.
inline void loseHero() {
  if (Vantor::I) Vantor::I->destroy();
}

/// The last kill of the battle, as an enemy's death reports it to the bar.
inline void killLastEnemy() {
  Enemy::kills = Spawner::enemyCount;
  if (ProgressBar::I) ProgressBar::I->addProgress();
}

/// How many live objects of the scene (active or not) carry a component of type T.
template <class T>
int countOf(GameWorld& w) {
  return int(w.scene().findObjectsOfType<T>(true).size());
}

/// A named control inside the open overlay whose component is T; nullptr while none is open.
template <class T>
platform::GameObject* controlOf(GameWorld& w, const std::string& name) {
  T* overlay = w.scene().findObjectOfType<T>();
  return overlay ? overlay->gameObject().find(name) : nullptr;
}

/// Taps a control of the open overlay T; fails the test when there is none.
template <class T>
void tapOn(GameWorld& w, const std::string& name) {
  platform::GameObject* c = controlOf<T>(w, name);
  ASSERT_NE(c, nullptr) << name;
  w.tap(*c);
}

/// True while a one-shot or loop of that clip exists in the scene.
inline bool sounding(GameWorld& w, const std::string& clip) {
  return w.find("Audio: " + clip) != nullptr;
}

}  // namespace nimbrel::testing
