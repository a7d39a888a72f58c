#pragma once

#include <cstdint>

#include "platform/base/static_reset.h"
#include "platform/scene/component.h"
#include "platform/scene/game_object.h"
#include "platform/scene/object.h"
#include "platform/scene/routine.h"
#include "platform/scene/ui.h"

namespace nimbrel {

/// The screen switcher: its canvases, the play and hub routines, the one music object, the
/// hub overlays and the reminders on focus changes.
class App : public platform::Component {
 public:
  platform::Ref<platform::GameObject> blockerCanvas;
  platform::Ref<platform::GameObject> mainCanvas;
  platform::Ref<platform::GameObject> mainCardCanvas;
  platform::Ref<platform::GameObject> gameCanvas;
  /// Told "Refuse" when Play is pressed without the energy for a battle.
  platform::Ref<platform::Animator> energyRefusal;

  inline static platform::Ref<App> I;
  static platform::GameObject* bgMusic();
  /// Destroys the music object held so far, then keeps the new one.
  static void bgMusic(platform::GameObject* music);
  static void resetStatics();
  inline static const platform::StaticReset staticReset_{&resetStatics};

  void onPlayClick();
  void onSettings();
  void callSettings();
  void callRateUs();
  void callEnergySub();
  void callTutorial();
  void callEarnings(int64_t amount);
  void onHub();

  /// Seconds of play between two moves of the absence point to now.
  static constexpr float KEEP_ALIVE_SECONDS = 60.0f;

  void awake() override;
  void update() override;
  void onApplicationFocus(bool hasFocus) override;

 private:
  platform::Routine playClickCo();
  platform::Routine hubClickCo();
  inline static platform::Ref<platform::GameObject> bgMusic_;
  bool hasFocus_ = false;
  float sinceKeptAlive_ = 0.0f;
};

}  // namespace nimbrel
