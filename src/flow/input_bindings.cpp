#include "flow/input_bindings.h"

#include "audio/audio_controller.h"
#include "common/resource_paths.h"
#include "common/tags.h"
#include "economy/data.h"
#include "flow/game_controller.h"
#include "flow/pause_controller.h"
#include "flow/quit_controller.h"
#include "flow/revive_controller.h"
#include "flow/settings_controller.h"
#include "flow/tutorial.h"
#include "hero/vantor.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "platform/scene/services.h"

namespace nimbrel {

using platform::InputAction;

platform::EventSystem* InputBindings::events() const {
  platform::GameObject* o = scene().findWithTag(tags::EVENT_SYSTEM);
  return o ? o->getComponent<platform::EventSystem>() : nullptr;
}

void InputBindings::start() {
  if (auto* e = events()) {
    platform::Ref<InputBindings> self(this);
    e->onAction = [self](InputAction a) {
      if (self) self->onAction(a);
    };
  }
}

void InputBindings::onDestroy() {
  if (auto* e = events()) e->onAction = nullptr;
}

bool InputBindings::steering() {
  // The tutorial stands the battle still: its lesson takes the keys.
  return Data::isGame && GameController::state == GameState::Running && !Vantor::isDestroying &&
         !Tutorial::isTutorial;
}

void InputBindings::update() {
  if (auto* e = events()) e->directionsMoveFocus = !steering();
}

void InputBindings::onAction(InputAction a) {
  switch (a) {
    case InputAction::Back:
      return back();
    case InputAction::Pause:
      return pause();
    case InputAction::ToggleSound:
      return toggleSound();
    default:
      return;
  }
}

// Only what has no back control of its own comes here.
void InputBindings::back() {
  platform::Scene& s = scene();
  if (auto* r = s.findObjectOfType<ReviveController>()) return r->onDecline();
  // The tutorial's lessons are skipped as a whole: the battle goes on at once.
  if (auto* t = s.findObjectOfType<Tutorial>()) return t->gameObject().destroy();
  if (s.findObjectOfType<QuitController>()) return;
  platform::EventSystem* e = events();
  if (!Data::isGame && play && e && e->reachable(*play)) s.instantiate(resource_paths::QUIT);
}

void InputBindings::pause() {
  platform::Scene& s = scene();
  if (auto* p = s.findObjectOfType<PauseController>()) {
    // Not under the settings opened from it: those close first.
    if (s.findObjectOfType<SettingsController>()) return;
    p->CallResume();
    p->CallDestroy();
    return;
  }
  if (steering() && GameController::I && !Vantor::isDestroying) GameController::I->onPause();
}

// One switch for all sound: off when anything plays, otherwise on.
void InputBindings::toggleSound() {
  const bool on = !(AudioController::musicState() || AudioController::soundState());
  AudioController::musicState(on);
  AudioController::soundState(on);
  if (auto* st = platform::scene().findObjectOfType<SettingsController>()) st->showStates();
}

}  // namespace nimbrel
