#pragma once

#include <cstdint>

#include "platform/scene/component.h"
#include "platform/scene/object.h"
#include "platform/scene/ui.h"

namespace nimbrel {

/// The tutorial's clip player: a short looping animation, drawn by the engine, that shows
/// what to do (0: press the play area, 1: drag the orb into an enemy, 2: release).
class TutorialClip : public platform::Component {
 public:
  platform::Ref<platform::RectTransform> hand;
  platform::Ref<platform::RectTransform> orb;
  platform::Ref<platform::RectTransform> enemy;
  platform::Ref<platform::UIImage> pressRing;

  void setClip(int32_t clip);
  int32_t clip() const { return clip_; }
  /// Discards what was drawn so far; the clip starts again from its beginning.
  void releaseTexture() { elapsed_ = 0.0f; }
  void update() override;

 private:
  int32_t clip_ = 0;
  float elapsed_ = 0.0f;
};

}  // namespace nimbrel
