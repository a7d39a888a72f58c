#pragma once

#include "platform/scene/component.h"

namespace nimbrel::layout {

/// Grows an effect's sprite from one scale to another while it fades, on game time; with
/// `loop` it pulses instead of fading away.
class SpriteFlash : public platform::Component {
 public:
  float seconds = 0.6f;
  float fromScale = 0.6f;
  float toScale = 1.4f;
  float fromAlpha = 1.0f;
  float toAlpha = 0.0f;
  bool loop = false;
  void update() override;

 private:
  float elapsed_ = 0.0f;
};

}  // namespace nimbrel::layout
