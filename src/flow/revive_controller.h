#pragma once

#include "platform/scene/component.h"
#include "platform/scene/object.h"
#include "platform/scene/routine.h"
#include "platform/scene/ui.h"

namespace nimbrel {

/// The revive overlay: a 3-second countdown on real time in which the hero may come back once.
class ReviveController : public platform::Component {
 public:
  platform::Ref<platform::UIText> timeField;
  platform::Ref<platform::UIImage> cdBar;
  /// How long the game-over panel that follows the countdown ignores taps: long enough to see
  /// that the panel changed, short enough not to be felt as a wait.
  static constexpr float REPLACED_HOLD_SECONDS = 0.5f;

  void onRevive();
  /// Lets the offer go at once, as its running out does.
  void onDecline();
  void awake() override;

 private:
  platform::Routine countdown();
};

}  // namespace nimbrel
