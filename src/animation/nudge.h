#pragma once

#include <vector>

#include "platform/base/math.h"
#include "platform/scene/component.h"
#include "platform/scene/object.h"
#include "platform/scene/ui.h"

namespace nimbrel::layout {

/// A refusal the player sees: the elements shake sideways and the text flashes red, on real
/// time. start() again while it runs begins it anew from where the elements rest.
class Nudge : public platform::Component {
 public:
  std::vector<platform::Ref<platform::RectTransform>> targets;
  platform::Ref<platform::UIText> text;
  platform::Color flash = platform::Color::rgba8(255, 80, 80);
  float seconds = 0.45f;
  float amplitude = 16.0f;  // canvas units
  void start() override;
  void update() override;
  void onDisable() override { settle(); }
  /// True while it shakes.
  bool running() const { return running_; }

 private:
  void settle();
  std::vector<float> restX_;
  platform::Color restColor_;
  float elapsed_ = 0.0f;
  bool running_ = false;
};

}  // namespace nimbrel::layout
