#pragma once

#include "platform/scene/component.h"
#include "platform/scene/game_object.h"
#include "platform/scene/ui.h"

namespace nimbrel::layout {

/// The fade of a canvas driven by its animator's "Fade" parameter: one value fades it out,
/// another in. Like an animator returning to its first state, it shows fully when activated.
class FadeAnimation : public platform::Component {
 public:
  int outValue = 1;
  int inValue = 2;
  float seconds = 0.25f;
  void awake() override;
  void onEnable() override;
};

/// Adds an animator whose triggers "FadeInTrigg" and "FadeOutTrigg" fade the object's group.
platform::Animator* addFadeAnimationTrigger(platform::GameObject& object);

/// Adds the animator, the group fader and the reaction to "Fade" to a canvas object.
void addFadeAnimation(platform::GameObject& canvas, int outValue, int inValue);

}  // namespace nimbrel::layout
