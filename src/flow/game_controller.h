/*
 * Ties a battle to this component's enabled state and reaches the rest of the game through
 * BattleControl. The time scale and the boost and stop flags are static, so they outlive an
 * instance and are put back by resetStatics().
 */
#pragma once

#include <cstdint>
#include <vector>

#include "battle/battle_control.h"
#include "platform/base/static_reset.h"
#include "platform/scene/component.h"
#include "platform/scene/game_object.h"
#include "platform/scene/object.h"
#include "platform/scene/routine.h"
#include "platform/scene/ui.h"

namespace nimbrel {

class Rotator;

/// Runs one battle: its state, time scale, boost, pause request and end.
class GameController : public BattleControl {
 public:
  static constexpr float PAUSE_TIMESCALE = 0.0f;
  static constexpr float NORMAL_TIMESCALE = 1.0f;
  static constexpr float BOOSTED_TIMESCALE = 2.0f;

  // Entry 0 is switched in every battle, entry 1 only from game level 10; empty entries are
  // skipped.
  std::vector<platform::Ref<platform::GameObject>> footerButtons;
  platform::Ref<platform::UIImage> boostIcon;
  platform::Ref<Rotator> orbRotator;
  // Set by continueGame() and cleared on enabling, which limits a battle to one revive.
  bool hasReviveUsed = false;
  bool isWin = false;

  inline static platform::Ref<GameController> I;
  inline static bool isGameBoosted = false;
  // True from stopGame() until endOfGame() finishes, so repeated calls start only one end routine.
  inline static bool isGameStopped = false;
  static float gameTimeScale();
  /// Stores the scale and sets the engine's global time scale to it.
  static void gameTimeScale(float v);
  static void resetStatics();
  inline static const platform::StaticReset staticReset_{&resetStatics};

  void onPause();
  void callPause();
  void callRevive();
  void callGameover(bool isWin);
  void OnBoostClick();
  void boostGame();
  void normalizeGame();
  void stopGame(bool isWin) override;
  void continueGame();
  void gameover(bool isWin);
  void setFooterActive(bool activeState);

  void awake() override;
  void onEnable() override;
  void onDisable() override;
  void onApplicationFocus(bool hasFocus) override;

 private:
  platform::Routine endOfGame(bool isWin);
  inline static float gameTimeScale_ = 1.0f;
};

}  // namespace nimbrel
