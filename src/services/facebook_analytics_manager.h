#pragma once

#include "platform/scene/component.h"

namespace nimbrel {

/// Starts the app-events SDK and reports each activation of the app: its start and every
/// return from the background.
class FacebookAnalyticsManager : public platform::Component {
 public:
  void awake() override;
  /// The pause notice: paused true when the app goes to the background, false when it returns.
  void onApplicationPause(bool paused);
  /// The engine's focus change is the pause notice.
  void onApplicationFocus(bool hasFocus) override { onApplicationPause(!hasFocus); }
  /// The SDK's completion callback.
  void onInitComplete();

 private:
  // The engine reports focus once at start-up; that first gain is the start, not a resume.
  bool wasPaused_ = false;
};

}  // namespace nimbrel
