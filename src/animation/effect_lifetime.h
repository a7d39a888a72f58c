#pragma once

#include "platform/scene/component.h"

namespace nimbrel::layout {

/// The end of an effect's animation: after its time it asks the object's DestroyEvent to
/// remove the object. Game time unless realSeconds is set.
class EffectLifetime : public platform::Component {
 public:
  float seconds = 1.0f;
  float realSeconds = 0.0f;
  void update() override;

 private:
  float elapsed_ = 0.0f;
};

/// Lifts a UI element and fades its CanvasGroup out over a time on real time.
class RiseAndFade : public platform::Component {
 public:
  float seconds = 1.0f;
  float rise = 160.0f;
  void update() override;

 private:
  float elapsed_ = 0.0f;
  float startY_ = 0.0f;
  bool begun_ = false;
};

}  // namespace nimbrel::layout
