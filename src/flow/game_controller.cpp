/*
 * Carries a battle from the component's enabling to its disabling. stopGame() turns the state off
 * and starts endOfGame(), which waits a second, pauses and then either offers a revive or shows
 * the result. continueGame() resumes after a revive, while gameover() clears the field and opens
 * the final overlay. Boosting changes the time scale, the orb and its rotator together, and
 * normalizeGame() must undo exactly one boost.
 */
#include "flow/game_controller.h"

#include "audio/audio_controller.h"
#include "combat/spawner.h"
#include "common/resource_paths.h"
#include "economy/data.h"
#include "flow/gameover_controller.h"
#include "flow/pause_controller.h"
#include "flow/tutorial.h"
#include "hero/orb.h"
#include "hero/rotator.h"
#include "hero/vantor.h"
#include "platform/scene/scene.h"
#include "platform/scene/services.h"
#include "platform/scene/time.h"

namespace nimbrel {

using platform::Color;

float GameController::gameTimeScale() {
  return gameTimeScale_;
}

void GameController::gameTimeScale(float v) {
  gameTimeScale_ = v;
  platform::Time::setTimeScale(v);
}

void GameController::resetStatics() {
  I.reset();
  state = GameState::Off;
  isGameBoosted = false;
  isGameStopped = false;
  gameTimeScale_ = 1.0f;
}

void GameController::awake() {
  if (!I) I = this;
  if (!BattleControl::I) BattleControl::I = this;
}

void GameController::onEnable() {
  state = GameState::Running;
  hasReviveUsed = false;
  setFooterActive(true);
  if (Spawner::I) Spawner::I->setEnabled(true);
}

void GameController::onDisable() {
  if (Spawner::I && Spawner::I->enabled()) Spawner::I->setEnabled(false);
  // Guarded because normalizeGame() doubles the rotator's speed, which is right only after a boost
  // has halved it.
  if (isGameBoosted) normalizeGame();
  state = GameState::Off;
}

void GameController::onApplicationFocus(bool hasFocus) {
  // Only a running battle is paused, so losing focus after the end has begun opens no pause
  // overlay.
  if (!hasFocus && state == GameState::Running && !Tutorial::isTutorial) callPause();
}

void GameController::onPause() {
  AudioController::play(SoundType::Click);
  callPause();
}

void GameController::callPause() {
  scene().instantiate(resource_paths::PAUSE);
}

void GameController::callRevive() {
  scene().instantiate(resource_paths::REVIVE);
}

void GameController::callGameover(bool win) {
  platform::GameObject* overlay = scene().instantiate(resource_paths::GAMEOVER);
  if (auto* g = overlay ? overlay->getComponentInChildren<GameoverController>(true) : nullptr) {
    g->setState(win);
    g->displayReward();
  }
}

void GameController::OnBoostClick() {
  AudioController::play(SoundType::Click);
  if (isGameBoosted)
    normalizeGame();
  else
    boostGame();
}

void GameController::boostGame() {
  isGameBoosted = true;
  if (boostIcon) boostIcon->color = Color::rgba8(149, 255, 129, 255);
  gameTimeScale(BOOSTED_TIMESCALE);
  // Relative to the current speed, so boosts and normalizations must alternate: 90 becomes 45 and
  // then 90 again, but two boosts in a row would leave 22.5.
  if (orbRotator) orbRotator->rotationSpeed *= 0.5f;
  if (Orb::I) Orb::I->fix(true);
}

void GameController::normalizeGame() {
  if (boostIcon) boostIcon->color = Color::rgba8(255, 255, 255, 255);
  gameTimeScale(NORMAL_TIMESCALE);
  if (orbRotator) orbRotator->rotationSpeed *= 2.0f;
  if (Orb::I) Orb::I->fix(false);
  isGameBoosted = false;
}

void GameController::setFooterActive(bool activeState) {
  if (footerButtons.size() > 0 && footerButtons[0]) footerButtons[0]->setActive(activeState);
  if (Data::gameLevel >= 10 && footerButtons.size() > 1 && footerButtons[1])
    footerButtons[1]->setActive(activeState);
}

void GameController::stopGame(bool win) {
  // Recorded before the guard, so a later call during the end wait can still change the outcome
  // without starting a second routine.
  isWin = win;
  if (isGameStopped) return;
  isGameStopped = true;
  state = GameState::Off;
  if (Orb::I) Orb::I->fix(false);
  setFooterActive(false);
  startRoutine(endOfGame(win));
}

platform::Routine GameController::endOfGame(bool win) {
  co_await platform::WaitSeconds{1.0f};
  // A win from either report counts: a loss followed by a win within the wait ends as a win, and
  // so does a win followed by a loss.
  bool outcome = win || isWin;
  PauseController::onPause();
  // A revive is offered only for a loss, and only while none has been used in this battle.
  if (hasReviveUsed)
    gameover(outcome);
  else if (outcome)
    gameover(true);
  else
    callRevive();
  isGameStopped = false;
}

void GameController::continueGame() {
  // stopGame() released the orb but left the boost flag set, so a boosted battle has to fix the
  // orb again.
  if (isGameBoosted && Orb::I) Orb::I->fix(true);
  PauseController::onResume();
  if (Vantor::I) {
    Vantor::I->revive();
    Vantor::I->getInvulnerability(3.0f);
  }
  setFooterActive(true);
  hasReviveUsed = true;
}

void GameController::gameover(bool win) {
  if (state != GameState::Pause) PauseController::onPause();
  AudioController::play(win ? SoundType::Win : SoundType::Lose);
  if (Spawner* s = Spawner::I.get()) {
    s->killEntities(s->enemies);
    s->killEntities(s->bullets);
    s->setEnabled(false);
  }
  callGameover(win);
}

}  // namespace nimbrel
