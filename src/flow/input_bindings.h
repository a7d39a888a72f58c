#pragma once

#include "platform/scene/component.h"
#include "platform/scene/input.h"
#include "platform/scene/object.h"
#include "platform/scene/ui.h"

namespace nimbrel {

/// What keys and game controllers do beyond the controls' focus: in a running battle the
/// directions steer the orb instead of moving the focus; Back in the hub asks whether to quit,
/// on the revive offer declines it and skips the tutorial; Pause pauses a battle or resumes it; the
/// sound key switches all sound.
class InputBindings : public platform::Component {
 public:
  /// The hub's play control: Back asks to quit only while it is in reach.
  platform::Ref<platform::Button> play;

  void start() override;
  void update() override;
  void onDestroy() override;
  /// A running battle that the directions steer in.
  static bool steering();

 private:
  void onAction(platform::InputAction a);
  void back();
  void pause();
  static void toggleSound();
  platform::EventSystem* events() const;
};

}  // namespace nimbrel
