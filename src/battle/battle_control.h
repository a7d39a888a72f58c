#pragma once

#include <cstdint>

#include "platform/base/static_reset.h"
#include "platform/scene/component.h"
#include "platform/scene/game_object.h"
#include "platform/scene/object.h"

namespace nimbrel {

/// The battle state every actor reads.
enum class GameState : int32_t { Pause = 0, Running = 1, Off = 2 };

/// The battle's controller as the actors see it: the state it runs, the coin counter that
/// rewards fly to, and the end an actor calls. The controller of the screens builds on it, so
/// the ship and the enemies reach it without knowing the screens.
class BattleControl : public platform::Component {
 public:
  platform::Ref<platform::GameObject> coinIcon;

  inline static platform::Ref<BattleControl> I;
  inline static GameState state = GameState::Off;
  static void resetStatics() {
    I.reset();
    state = GameState::Off;
  }
  inline static const platform::StaticReset staticReset_{&resetStatics};

  /// Ends the battle, won or lost.
  virtual void stopGame(bool isWin) = 0;
};

}  // namespace nimbrel
