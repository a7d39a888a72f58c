#pragma once

#include "platform/scene/component.h"

namespace nimbrel {

/// The pause overlay; its static operations are the battle's pause transitions.
class PauseController : public platform::Component {
 public:
  /// State Pause, then game time stops.
  static void onPause();
  /// Time scale of the boost state, then state Running.
  static void onResume();
  /// Time scale 1, state Off, then back to the hub.
  static void onHub();

  void CallPause();
  void CallResume();
  void onSettings();
  void CallHub();
  /// The only way the overlay goes away.
  void CallDestroy();

  void awake() override;
};

}  // namespace nimbrel
