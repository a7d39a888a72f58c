/*
 * Presents the result of a battle and handles collecting its reward. The reward is read from
 * ProgressBar::levelMoney, both for display and for the multiplied payout. Either way of
 * collecting starts the coin effect and ends in close(), which returns to the hub, asks for
 * notification permission and destroys the overlay.
 */
#include "flow/gameover_controller.h"

#include "audio/audio_controller.h"
#include "common/saturating_math.h"
#include "economy/letter_notation_system.h"
#include "economy/money.h"
#include "flow/coin_target.h"
#include "flow/pause_controller.h"
#include "hero/collection_effect.h"
#include "hero/progress_bar.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "platform/scene/ui.h"

namespace nimbrel {

using platform::Vec3;

namespace {
const Vec3 kCoinStart{-0.5f, 0.2f, -1.0f};
}  // namespace

void GameoverController::setState(bool isWin) {
  if (winObject) winObject->setActive(isWin);
  if (loseObject) loseObject->setActive(!isWin);
}

void GameoverController::displayReward() {
  if (rewardField)
    rewardField->setText(LetterNotationSystem::FormatNumber(double(ProgressBar::levelMoney),
                                                            LetterNotationSystem::SHOWN_DECIMALS));
}

Vec3 GameoverController::getEndPos() const {
  return coinCounterTarget();
}

void GameoverController::onCollect() {
  CollectionEffect::create(kCoinStart, getEndPos(), 1.0f, 15, 20, 1.0f, 1.4f);
  close();
}

void GameoverController::onCollectX(int32_t x) {
  // Plain onCollect() adds no money, so only the extra x - 1 shares are added here: a reward of
  // 200 with x = 3 adds 400. The product saturates instead of overflowing.
  if (Money::I) Money::I->add(multiplySaturated(ProgressBar::levelMoney, int64_t(x) - 1), false);
  CollectionEffect::create(kCoinStart, getEndPos(), 1.0f, (x / 2) * 30, (x / 2) * 40, 1.0f, 1.4f);
  close();
}

// Turns the overlay's buttons off at once and back on after the given real seconds.
void GameoverController::holdControls(float seconds) {
  setControls(false);
  startRoutine(releaseControls(seconds));
}

// Real time: the battle under the overlay is paused.
platform::Routine GameoverController::releaseControls(float seconds) {
  co_await platform::WaitRealSeconds{seconds};
  setControls(true);
}

void GameoverController::setControls(bool on) {
  for (auto* b : gameObject().getComponentsInChildren<platform::Button>(true)) b->interactable = on;
}

void GameoverController::close() {
  AudioController::play(SoundType::EarningsCollection);
  PauseController::onHub();
  // The browser asks the player about reminders only after a press, and a first battle is the
  // moment the player knows what they would be about.
  if (auto* n = scene().services().notifications) n->askPermission();
  // Comes last, since the calls before it still use this component and its scene.
  gameObject().destroy();
}

}  // namespace nimbrel
