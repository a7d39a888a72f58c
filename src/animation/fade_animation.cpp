/*
 * Turns changes of an animator's parameters into fades of a CanvasGroup. The helpers add the group
 * if it is missing, then the Animator and Fader; addFadeAnimation also adds a FadeAnimation, whose
 * awake hooks the animator, while addFadeAnimationTrigger hooks its own reaction with fixed times.
 * Both handlers look up the Fader when a change arrives and do nothing without one.
 */
#include "animation/fade_animation.h"

#include "platform/scene/ui.h"

namespace nimbrel::layout {

void FadeAnimation::awake() {
  auto* animator = getComponent<platform::Animator>();
  if (!animator) return;
  platform::Ref<FadeAnimation> self(this);
  animator->onChange = [self](platform::Animator& a, const std::string& name) {
    // self may be gone by the time the animator changes, so it is tested before its fields are
    // read.
    if (!self || name != "Fade") return;
    auto* fader = a.getComponent<platform::Fader>();
    if (!fader) return;
    int v = a.getInteger("Fade");
    if (v == self->outValue) fader->fadeTo(0.0f, self->seconds);
    if (v == self->inValue) {
      if (auto* g = a.getComponent<platform::CanvasGroup>()) g->alpha = 0.0f;
      fader->fadeTo(1.0f, self->seconds);
    }
  };
}

void FadeAnimation::onEnable() {
  if (auto* g = getComponent<platform::CanvasGroup>()) g->alpha = 1.0f;
  if (auto* f = getComponent<platform::Fader>()) f->target = 1.0f;
}

platform::Animator* addFadeAnimationTrigger(platform::GameObject& object) {
  if (!object.getComponent<platform::CanvasGroup>()) object.addComponent<platform::CanvasGroup>();
  auto* animator = object.addComponent<platform::Animator>();
  object.addComponent<platform::Fader>();
  animator->onChange = [](platform::Animator& a, const std::string& name) {
    auto* fader = a.getComponent<platform::Fader>();
    if (!fader) return;
    if (name == "FadeInTrigg") {
      if (auto* g = a.getComponent<platform::CanvasGroup>()) g->alpha = 0.0f;
      fader->fadeTo(1.0f, 0.35f);
    } else if (name == "FadeOutTrigg") {
      fader->fadeTo(0.0f, 0.25f);
    }
  };
  return animator;
}

void addFadeAnimation(platform::GameObject& canvas, int outValue, int inValue) {
  if (!canvas.getComponent<platform::CanvasGroup>()) canvas.addComponent<platform::CanvasGroup>();
  canvas.addComponent<platform::Animator>();
  canvas.addComponent<platform::Fader>();
  // Comes after the Animator, which awake has to find. The values can be set afterwards because
  // the handler reads them at each change.
  auto* f = canvas.addComponent<FadeAnimation>();
  f->outValue = outValue;
  f->inValue = inValue;
}

}  // namespace nimbrel::layout
