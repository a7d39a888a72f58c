/*
 * Moves the battle between running, paused and off by setting the game state and the time scale
 * together. Creating the overlay pauses at once through awake. Leaving it takes two calls:
 * CallResume or CallHub changes the state, and CallDestroy removes the overlay.
 */
#include "flow/pause_controller.h"

#include "audio/audio_controller.h"
#include "flow/app.h"
#include "flow/game_controller.h"
#include "hero/orb.h"
#include "platform/scene/game_object.h"

namespace nimbrel {

void PauseController::onPause() {
  GameController::state = GameState::Pause;
  GameController::gameTimeScale(GameController::PAUSE_TIMESCALE);
}

void PauseController::onResume() {
  GameController::gameTimeScale(GameController::isGameBoosted ? GameController::BOOSTED_TIMESCALE
                                                              : GameController::NORMAL_TIMESCALE);
  GameController::state = GameState::Running;
}

void PauseController::onHub() {
  GameController::gameTimeScale(GameController::NORMAL_TIMESCALE);
  GameController::state = GameState::Off;
  if (App::I) App::I->onHub();
}

void PauseController::awake() {
  if (Orb::I) Orb::I->fix(false);
  onPause();
}

void PauseController::CallPause() {
  onPause();
}
void PauseController::CallResume() {
  onResume();
}
void PauseController::onSettings() {
  if (App::I) App::I->onSettings();
}
void PauseController::CallHub() {
  onHub();
}

// awake released the orb whatever the boost state, so a battle that is still boosted gets it fixed
// again here.
void PauseController::CallDestroy() {
  AudioController::play(SoundType::Click);
  if (GameController::isGameBoosted && Orb::I) Orb::I->fix(true);
  gameObject().destroy();
}

}  // namespace nimbrel
