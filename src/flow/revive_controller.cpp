#include "flow/revive_controller.h"

#include <cmath>
#include <string>

#include "audio/audio_controller.h"
#include "flow/game_controller.h"
#include "flow/gameover_controller.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "platform/scene/time.h"

namespace nimbrel {

void ReviveController::awake() {
  startRoutine(countdown());
}

void ReviveController::onRevive() {
  AudioController::play(SoundType::Click);
  AudioController::play(SoundType::Revive);
  if (GameController::I) GameController::I->continueGame();
  gameObject().destroy();
  // Ends the countdown, which could otherwise still report a loss after the revive.
  stopAllRoutines();
}

void ReviveController::onDecline() {
  AudioController::play(SoundType::Click);
  if (GameController::I) GameController::I->gameover(false);
  gameObject().destroy();
  stopAllRoutines();
}

// Runs frame by frame on real time: the battle under the overlay stands still.
platform::Routine ReviveController::countdown() {
  float time = 3.0f;
  const float timeToBar = 0.3333333f;
  bool first = true;
  while (true) {
    if (!first && time <= 0.0f) {
      if (GameController::I) GameController::I->gameover(false);
      // COLLECT comes up where REVIVE was: a tap meant for REVIVE must not collect unseen.
      for (auto* g : scene().findObjectsOfType<GameoverController>())
        g->holdControls(REPLACED_HOLD_SECONDS);
      gameObject().destroy();
      co_return;
    }
    first = false;
    time -= platform::Time::unscaledDeltaTime();
    if (cdBar) cdBar->setFillAmount(time * timeToBar);
    if (timeField) timeField->setText(std::to_string(int(std::ceil(time))));
    co_await platform::NextFrame{};
  }
}

}  // namespace nimbrel
