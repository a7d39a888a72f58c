/*
 * Walks through the tutorial's parts while game time stands still. Each part waits in delay before
 * its action object and hint appear; showNextPart then swaps caption and clip and starts the wait
 * again. Time and the tutorial flag are restored in onDestroy, so skipping from outside ends it as
 * cleanly as finishing.
 */
#include "flow/tutorial.h"

#include "flow/game_controller.h"
#include "flow/tutorial_clip.h"
#include "platform/scene/game_object.h"

namespace nimbrel {

void Tutorial::start() {
  isTutorial = true;
  GameController::gameTimeScale(0.0f);
  if (player) player->releaseTexture();
  startRoutine(delay());
}

platform::Routine Tutorial::delay() {
  // Real time is required: start sets the game time scale to 0, and a scaled wait would not end.
  co_await platform::WaitRealSeconds{3.0f};
  if (action) action->setActive(true);
  if (hintAnimator) hintAnimator->setTrigger("FadeInTrigg");
}

void Tutorial::showNextPart() {
  // The signed cast matters for an empty list: 0 >= -1 closes the overlay, while an unsigned size
  // minus one would wrap round.
  if (currentIndex >= int32_t(texts.size()) - 1) {
    gameObject().destroy();
    return;
  }
  if (action) action->setActive(false);
  auto animatorOf = [](const platform::Ref<platform::GameObject>& o) {
    return o ? o->getComponent<platform::Animator>() : nullptr;
  };
  if (auto* a = animatorOf(texts[size_t(currentIndex)])) a->setTrigger("FadeOutTrigg");
  ++currentIndex;
  if (player && size_t(currentIndex) < videos.size()) player->setClip(videos[size_t(currentIndex)]);
  if (auto& t = texts[size_t(currentIndex)]) {
    t->setActive(true);
    if (auto* a = animatorOf(t)) a->setTrigger("FadeInTrigg");
  }
  startRoutine(delay());
}

void Tutorial::onDestroy() {
  GameController::gameTimeScale(1.0f);
  isTutorial = false;
}

}  // namespace nimbrel
