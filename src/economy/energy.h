#pragma once

#include <cstdint>

#include "platform/base/static_reset.h"
#include "platform/scene/component.h"
#include "platform/scene/game_object.h"
#include "platform/scene/object.h"
#include "platform/scene/routine.h"
#include "platform/scene/ui.h"

namespace nimbrel {

/// The energy a battle costs, refilled one unit per ENERGY_REFRESH_TIME seconds of real time,
/// also while the application is away.
class Energy : public platform::Component {
 public:
  static constexpr int32_t MAX_ENERGY = 100;
  static constexpr int32_t ENERGY_REFRESH_TIME = 120;
  /// What one battle costs.
  static constexpr int32_t BATTLE_COST = 2;

  platform::Ref<platform::UIText> energyField;
  /// The countdown display, shown while energy is below the maximum.
  platform::Ref<platform::GameObject> timer;
  platform::Ref<platform::UIText> timeField;

  bool isTimerRunnig = false;
  platform::RoutineHandle _timerCo;
  int32_t countdownValue = ENERGY_REFRESH_TIME;

  inline static platform::Ref<Energy> I;
  static void resetStatics();
  inline static const platform::StaticReset staticReset_{&resetStatics};

  void load();
  void save();
  /// Pays amount when there is enough energy and returns whether it did.
  bool trySubtract(int32_t amount);
  /// Adds energy up to the maximum (a negative amount adds nothing), then saves and redraws.
  void add(int32_t amount);
  /// Redraws the count and starts or stops the countdown to match it.
  void refresh();
  /// Shows newCountdown seconds as minutes and two-digit seconds ("2:00").
  void refreshTime(float newCountdown);

  /// Turns seconds away into energy and the countdown's remaining seconds (saved by the
  /// caller's commit).
  void creditAbsence(int32_t absence);
  /// Writes under "TimerValue" the seconds from the kept absence point to the next unit (the
  /// countdown itself when the point is now), for the caller's next save.
  void keepCountdown();

  void awake() override;

 private:
  platform::Routine timerCo();
  /// The countdown's unit: adds it and keeps when the next one falls due, in one commit.
  void unitDue();
};

}  // namespace nimbrel
