#pragma once

#include "platform/scene/component.h"

namespace nimbrel {

/// Starts the app events and records each activation of the game: its start and every return
/// after the window lost focus. On a desktop they are lines of the local analytics log.
class FacebookAnalyticsManager : public platform::Component {
 public:
  void awake() override;
  /// The pause notice: paused true when the window loses focus, false when it has it again.
  void onApplicationPause(bool paused);
  /// The engine's focus change is the pause notice.
  void onApplicationFocus(bool hasFocus) override { onApplicationPause(!hasFocus); }
  /// The app events' completion callback.
  void onInitComplete();

 private:
  // The engine reports focus once at start-up; that first gain is the start, not a resume.
  bool wasPaused_ = false;
};

}  // namespace nimbrel
