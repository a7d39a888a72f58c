/*
 * Brings the hub up: awake loads the saved economy and marks the battle as off, onEnable redraws
 * what was loaded, and start begins the hub music. The redraw relies on the loads in awake having
 * run first. Input is switched on separately, by a routine that waits out a short delay.
 */
#include "flow/main_controller.h"

#include "audio/audio_controller.h"
#include "common/tags.h"
#include "economy/card.h"
#include "economy/energy.h"
#include "economy/level.h"
#include "economy/money.h"
#include "economy/save_keys.h"
#include "flow/app.h"
#include "flow/game_controller.h"
#include "flow/rate_us_controller.h"
#include "platform/scene/scene.h"
#include "platform/scene/services.h"
#include "platform/scene/ui.h"

namespace nimbrel {

void MainController::awake() {
  if (!I) I = this;
  // Must come before the loads below, so that a first launch finds its defaults in the store.
  if (!platform::store().hasKey(save_keys::FIRST_LAUNCH))
    writeFirstLaunchDefaults(platform::store());
  startRoutine(enableInput(0.5f));
  if (Money::I) Money::I->load();
  if (Energy::I) Energy::I->load();
  Level::load();
  // The cards are found before they are loaded and, in onEnable, refreshed.
  Card::findAll();
  Card::loadAll();
  GameController::state = GameState::Off;
}

void MainController::onEnable() {
  if (Money::I) Money::I->refresh();
  if (Energy::I) Energy::I->refresh();
  Level::refreshBar();
  Card::refreshAll();
  RateUsController::tryCreate();
}

void MainController::start() {
  App::bgMusic(AudioController::playLoop(MusicType::Hub, &gameObject()));
}

platform::Routine MainController::enableInput(float delay) {
  co_await platform::WaitSeconds{delay};
  if (platform::GameObject* o = scene().findWithTag(tags::EVENT_SYSTEM))
    if (auto* es = o->getComponent<platform::EventSystem>()) es->setEnabled(true);
}

}  // namespace nimbrel
