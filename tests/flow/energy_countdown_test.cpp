#include <gtest/gtest.h>

#include <string>

#include "economy/energy.h"
#include "support/game_world.h"

namespace nimbrel {
namespace {

using testing::GameWorld;

std::string shownCountdown() {
  return Energy::I && Energy::I->timeField ? Energy::I->timeField->text : "";
}

struct Away {
  int countdownLeft;  // seconds left on the countdown when the game closed
  int awaySeconds;
  const char* shown;  // the countdown on the first frames after the restart
};

class EnergyCountdownAtRestart : public ::testing::TestWithParam<Away> {};

TEST_P(EnergyCountdownAtRestart, ShowsTheRealValueFromTheFirstFrames) {
  GameWorld w;
  w.store.setInt("Energy", 50);
  w.store.save();
  w.start();
  w.seconds(float(120 - GetParam().countdownLeft) + 0.5f);
  w.stop();
  w.clock.advance(double(GetParam().awaySeconds));
  w.start();
  w.frames(2);
  EXPECT_EQ(shownCountdown(), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Cases, EnergyCountdownAtRestart,
                         ::testing::Values(Away{100, 0, "1:40"}, Away{100, 30, "1:10"},
                                           Away{37, 50, "1:47"}, Away{10, 5, "0:05"}));

}  // namespace
}  // namespace nimbrel
