#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "economy/absence_credit.h"
#include "economy/card.h"
#include "economy/data.h"
#include "economy/earnings.h"
#include "economy/energy.h"
#include "economy/money.h"
#include "flow/app.h"
#include "flow/earnings_controller.h"
#include "flow/game_controller.h"
#include "platform/base/clock.h"
#include "platform/base/device_services.h"
#include "platform/scene/scene.h"
#include "platform/scene/ui.h"
#include "platform/store/memory_settings_store.h"

namespace nimbrel::test {

/// Haptics that remember the patterns felt.
class RecordingHaptics final : public platform::Haptics {
 public:
  bool enabled() const override { return on; }
  void setEnabled(bool v) override { on = v; }
  void play(platform::HapticPattern p) override {
    if (on) played.push_back(p);
  }
  bool on = true;
  std::vector<platform::HapticPattern> played;
};

// 2026-12-22T10:00:00Z.
inline constexpr double kTenOClock = 1797933600.0;

/// A bare scene on an in-memory store and a clock that stands still, with the economy's
/// statics back at their start values.
class EconomyTest : public ::testing::Test {
 protected:
  EconomyTest() : scene(platform::Services{.store = &store, .clock = &clock, .haptics = &haptics}) {
    scene.makeCurrent();
    resetStatics();
  }
  ~EconomyTest() override { resetStatics(); }

  static void resetStatics() {
    Data::resetStatics();
    Money::resetStatics();
    Energy::resetStatics();
    Earnings::resetStatics();
    Card::resetStatics();
    App::resetStatics();
    EarningsController::resetStatics();
    GameController::state = GameState::Off;
  }

  platform::UIText* label(const std::string& name, platform::GameObject* parent = nullptr) {
    return scene.createObject(name, parent)->addComponent<platform::UIText>();
  }
  /// Focus changes reach only components that have had their first frame; this gives them one
  /// without moving any clock.
  void firstFrame() { scene.frame(0.0f); }
  /// A focus change as the game passes it on to energy and earnings.
  void focus(bool hasFocus) {
    if (hasFocus)
      AbsenceCredit::onFocusGained();
    else
      AbsenceCredit::onFocusLost();
  }
  /// Frames of real time; the game time scale does not matter to what they advance.
  void frames(int n, float realSeconds) {
    for (int i = 0; i < n; ++i) scene.frame(realSeconds);
  }

  platform::MemorySettingsStore store;
  platform::FakeClock clock{kTenOClock};
  RecordingHaptics haptics;
  platform::Scene scene;
};

}  // namespace nimbrel::test
