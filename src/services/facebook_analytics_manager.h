#pragma once

#include "platform/component.h"

namespace nimbrel {

/// Starts the app-events SDK and reports each activation of the app.
class FacebookAnalyticsManager : public platform::Component {
 public:
  void awake() override;
  /// The pause notice: a resume (paused false) logs an activation.
  void onApplicationPause(bool paused);
  void onApplicationFocus(bool hasFocus) override { onApplicationPause(!hasFocus); }
  void onInitComplete();
};

}  // namespace nimbrel
