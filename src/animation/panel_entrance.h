#pragma once

#include "platform/scene/component.h"

namespace nimbrel::layout {

/// A panel's entrance on real time: it rises into place with a small overshoot. Its controls
/// take touches only after armSeconds, so a tap meant for what lay there before (the play
/// control at start-up) does not take an offer the player has not seen.
class PanelEntrance : public platform::Component {
 public:
  float seconds = 0.35f;
  /// Canvas units below its place where the panel starts.
  float drop = 220.0f;
  float armSeconds = 0.0f;
  void onEnable() override;
  void update() override;

 private:
  void arm(bool on);
  float elapsed_ = 0.0f;
  float restY_ = 0.0f;
  bool begun_ = false;
  bool armed_ = false;
};

}  // namespace nimbrel::layout
