/*
 * Carries out the answer to the quit prompt: either asks the scene to quit or just removes the
 * overlay.
 */
#include "flow/quit_controller.h"

#include "audio/audio_controller.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"

namespace nimbrel {

void QuitController::onQuit() {
  AudioController::play(SoundType::Click);
  scene().requestQuit();
}

void QuitController::onStay() {
  AudioController::play(SoundType::Click);
  gameObject().destroy();
}

}  // namespace nimbrel
