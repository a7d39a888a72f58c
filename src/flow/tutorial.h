#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/base/static_reset.h"
#include "platform/scene/component.h"
#include "platform/scene/object.h"
#include "platform/scene/routine.h"
#include "platform/scene/ui.h"

namespace nimbrel {

class TutorialClip;

/// The tutorial overlay of the first level: parts with captions and short clips; game time
/// stands still while it exists.
class Tutorial : public platform::Component {
 public:
  std::vector<platform::Ref<platform::GameObject>> texts;
  platform::Ref<TutorialClip> player;
  std::vector<int32_t> videos;  // clip per part, same order as texts
  platform::Ref<platform::GameObject> action;
  platform::Ref<platform::Animator> hintAnimator;
  int32_t currentIndex = 0;

  /// The parts' captions. What a new player does not find out alone: the orb hits on each fresh
  /// touch, so held on an enemy it does next to nothing, and the ship needs no help to shoot.
  static constexpr std::array<const char*, 3> CAPTIONS{
      "Press anywhere to free your orb",
      "Sweep, don't hold: each fresh\ntouch of the orb deals its hit",
      "Your ship fights on its own.\nLet go: the orb flies home"};

  inline static bool isTutorial = false;
  static void resetStatics() { isTutorial = false; }
  inline static const platform::StaticReset staticReset_{&resetStatics};

  void showNextPart();
  void start() override;
  void onDestroy() override;

 private:
  platform::Routine delay();
};

}  // namespace nimbrel
