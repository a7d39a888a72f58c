#pragma once

#include <cstdint>

#include "platform/base/static_reset.h"
#include "platform/scene/component.h"
#include "platform/scene/object.h"
#include "platform/scene/routine.h"
#include "platform/scene/ui.h"

namespace nimbrel {

/// The battle's progress bar: one step per kill, the battle's money, and the win.
/// Layout: child 1 the fill, children 2 and 3 the current and next level badges, each with a
/// text label as child 0.
class ProgressBar : public platform::Component {
 public:
  static constexpr int32_t BAR_WIDTH = 680;
  static constexpr int32_t PADDING = 20;

  inline static platform::Ref<ProgressBar> I;
  inline static int64_t levelMoney = 0;
  inline static bool isWin = false;
  static void resetStatics();
  inline static const platform::StaticReset staticReset_{&resetStatics};

  platform::Ref<platform::UIText> moneyField;
  platform::Ref<platform::RectTransform> progress;
  float maxProgressWidth = 0.0f;
  float progressUnit = 0.0f;

  /// Lays out labels and fill for a fresh battle; Spawner::enemyCount must be set first.
  platform::Routine setup();
  /// Adds to the battle's money and to the saved balance.
  void addMoney(int64_t amount);
  /// One step of the fill, then the win test; call after Enemy::kills went up.
  void addProgress();

  void awake() override;

 private:
  void updateMoneyField();
  void checkWin();
};

}  // namespace nimbrel
