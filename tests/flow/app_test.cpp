#include "flow/app.h"

#include <gtest/gtest.h>

#include "economy/data.h"
#include "flow/game_controller.h"
#include "flow/main_controller.h"
#include "flow/tutorial.h"
#include "platform/log.h"
#include "support/game_world.h"

namespace nimbrel {
namespace {

using testing::GameWorld;

TEST(App, FirstLaunchWritesTheDefaultsOnceAndShowsTheHub) {
  GameWorld w;
  w.frames(2);
  EXPECT_EQ(w.store.getLong("Money"), 300);
  EXPECT_EQ(w.store.getInt("Energy"), 100);
  EXPECT_TRUE(w.roots.mainCanvas->activeSelf());
  EXPECT_FALSE(w.roots.gameCanvas->activeSelf());
  EXPECT_EQ(GameController::state, GameState::Off);
  ASSERT_NE(App::bgMusic(), nullptr) << "the hub music plays";

  w.store.setLong("Money", 1234);
  w.store.save();
  w.stop();
  w.start();
  w.frames(2);
  EXPECT_EQ(Data::money, 1234) << "a later launch keeps what the player had";
}

TEST(App, InputWaitsHalfASecondAfterStart) {
  GameWorld w;
  w.frames(1);
  w.tap(*w.find("Settings"));
  EXPECT_EQ(w.find("Panel"), nullptr) << "no control reacts before the input is enabled";
  w.waitForInput();
  w.tap(*w.find("Settings"));
  EXPECT_NE(w.find("Settings"), nullptr);
}

struct EnergyCase {
  int energy;
  bool starts;
};

class PlayWithEnergy : public ::testing::TestWithParam<EnergyCase> {};

TEST_P(PlayWithEnergy, ABattleCostsTwoEnergy) {
  GameWorld w;
  w.waitForInput();
  Data::energy = GetParam().energy;
  platform::Log::Capture log;
  platform::GameObject* music = App::bgMusic();
  App::I->onPlayClick();
  w.seconds(1.2f);
  if (GetParam().starts) {
    EXPECT_EQ(Data::energy, GetParam().energy - 2);
    EXPECT_TRUE(Data::isGame);
    EXPECT_TRUE(w.roots.gameCanvas->activeSelf());
    EXPECT_FALSE(w.roots.mainCanvas->activeSelf());
    EXPECT_EQ(GameController::state, GameState::Running);
    EXPECT_NE(App::bgMusic(), music);
  } else {
    EXPECT_EQ(Data::energy, GetParam().energy);
    EXPECT_FALSE(Data::isGame);
    EXPECT_TRUE(w.roots.mainCanvas->activeSelf());
    EXPECT_EQ(App::bgMusic(), music) << "the hub music goes on";
    EXPECT_TRUE(log.contains("Not enough enegry!"));
    ASSERT_FALSE(w.haptics.felt.empty());
    EXPECT_EQ(w.haptics.felt.back(), platform::HapticPattern::Failure);
  }
}

INSTANTIATE_TEST_SUITE_P(Energy, PlayWithEnergy,
                         ::testing::Values(EnergyCase{0, false}, EnergyCase{1, false},
                                           EnergyCase{2, true}));

TEST(App, TheTutorialOpensOnLevelOneOnly) {
  for (int level : {1, 2}) {
    GameWorld w;
    w.waitForInput();
    Data::gameLevel = level;
    App::I->onPlayClick();
    w.seconds(1.2f);
    EXPECT_EQ(Tutorial::isTutorial, level == 1) << "level " << level;
  }
}

TEST(App, HubAndBattleNeverKeepTwoMusicObjects) {
  GameWorld w;
  w.waitForInput();
  Data::gameLevel = 3;
  auto countMusic = [&] {
    int n = 0;
    for (auto* src : w.scene().findObjectsOfType<platform::Component>())
      if (src->gameObject().name().rfind("Audio: ", 0) == 0 &&
          src->gameObject().name().find("Hub") != std::string::npos)
        ++n;
    return n;
  };
  App::I->onPlayClick();
  w.seconds(1.2f);
  App::I->onHub();
  w.seconds(1.0f);
  EXPECT_LE(countMusic(), 1);
  EXPECT_TRUE(w.roots.mainCanvas->activeSelf());
  EXPECT_FALSE(Data::isGame);
}

}  // namespace
}  // namespace nimbrel
