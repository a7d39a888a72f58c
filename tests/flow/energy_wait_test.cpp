// Play refused for want of energy says when the next unit comes.

#include "flow/energy_wait.h"

#include <gtest/gtest.h>

#include <string>

#include "economy/data.h"
#include "economy/energy.h"
#include "flow/app.h"
#include "platform/scene/ui.h"
#include "support/game_world.h"

namespace nimbrel {
namespace {

using testing::GameWorld;

TEST(EnergyWait, TextFromTheCountdown) {
  const struct {
    int32_t seconds;
    const char* text;
  } rows[] = {{83, "next energy in 1:23"}, {120, "next energy in 2:00"},
              {60, "next energy in 1:00"}, {9, "next energy in 0:09"},
              {0, "next energy in 0:00"},  {-3, "next energy in 0:00"}};
  for (const auto& r : rows) EXPECT_EQ(EnergyWait::text(r.seconds), r.text) << r.seconds;
}

struct Start {
  int32_t energy;
  bool tells;
};

class EnergyWaitOnPlay : public ::testing::TestWithParam<Start> {};

// Below the battle's cost (0 or 1) Play tells the countdown and follows it while it shows;
// with enough energy Play starts the battle and tells nothing.
TEST_P(EnergyWaitOnPlay, PlayTellsWhenTheNextUnitComes) {
  GameWorld w;
  w.store.setInt("Energy", GetParam().energy);
  w.store.save();
  w.start();
  w.waitForInput();
  w.seconds(7.0f);  // the countdown is under way, not at its first value
  auto waits = w.scene().findObjectsOfType<EnergyWait>(true);
  ASSERT_EQ(waits.size(), 1u);
  platform::GameObject* wait = &waits[0]->gameObject();
  EXPECT_FALSE(wait->activeSelf());
  w.tap(*w.find("Play"));
  w.frames(1);
  if (!GetParam().tells) {
    EXPECT_FALSE(wait->activeSelf());
    return;
  }
  ASSERT_TRUE(wait->activeSelf());
  platform::UIText* text = waits[0]->field.get();
  ASSERT_NE(text, nullptr);
  ASSERT_TRUE(Energy::I->isTimerRunnig);
  EXPECT_LT(Energy::I->countdownValue, Energy::ENERGY_REFRESH_TIME);
  EXPECT_EQ(text->text, EnergyWait::text(Energy::I->countdownValue));
  const int32_t first = Energy::I->countdownValue;
  w.seconds(1.1f);
  EXPECT_LT(Energy::I->countdownValue, first);
  EXPECT_EQ(text->text, EnergyWait::text(Energy::I->countdownValue)) << "it follows the countdown";
  w.seconds(2.5f);
  EXPECT_FALSE(wait->activeSelf()) << "it goes after a few seconds";
}

INSTANTIATE_TEST_SUITE_P(Hub, EnergyWaitOnPlay,
                         ::testing::Values(Start{0, true}, Start{1, true},
                                           Start{Energy::BATTLE_COST, false}));

}  // namespace
}  // namespace nimbrel
