#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "combat/enemy.h"
#include "economy/data.h"
#include "flow/app.h"
#include "flow/game_controller.h"
#include "flow/tutorial.h"
#include "support/game_world.h"
#include "support/temp_dir.h"

namespace nimbrel {
namespace {

using testing::GameWorld;

// A battle as a player sees it, saved for looking at: enemies on screen, the ship firing.
struct BattleShot {
  int level;
  bool boosted;
};

class BattleScreens : public ::testing::TestWithParam<BattleShot> {};

TEST_P(BattleScreens, ShowEnemiesShipAndBar) {
  GameWorld w(7);
  w.store.setInt("GameLevel", GetParam().level);
  w.store.setInt("FirstLaunch", 1);
  w.store.setInt("Energy", 100);
  w.store.setLong("Orb", 5);
  w.store.setInt("VantorLevel", GetParam().level);
  w.store.save();
  w.start();
  w.waitForInput();
  App::I->onPlayClick();
  w.seconds(1.2f);
  // The first level opens with the tutorial, which holds the battle until it is read.
  while (Tutorial::isTutorial) {
    w.seconds(3.1f);
    if (auto* t = w.scene().findObjectOfType<Tutorial>()) t->showNextPart();
    w.frames(1);
  }
  if (GetParam().boosted) GameController::I->OnBoostClick();
  bool enemies = w.until([&] { return w.scene().findObjectsOfType<Enemy>().size() >= 3; }, 20.0f);
  EXPECT_TRUE(enemies);
  w.seconds(1.5f);
  testing::TempDir folder;
  std::string path =
      testing::screenshotFile(folder, "battle-" + std::to_string(GetParam().level) +
                                          (GetParam().boosted ? "-boost" : "") + ".png");
  ASSERT_TRUE(w.backend().screenshot(w.scene(), path));
  platform::Image img = w.backend().capture(w.scene());
  ASSERT_GT(img.width, 0);
  // The sky is dark; something bright (ship, enemies, bullets) must show in the play area.
  int bright = 0;
  for (int y = img.height / 5; y < img.height * 4 / 5; ++y)
    for (int x = 0; x < img.width; ++x) {
      platform::Color c = platform::Image::unpack(img.at(x, y));
      if (c.r + c.g + c.b > 1.8f) ++bright;
    }
  EXPECT_GT(bright, 200);
}

INSTANTIATE_TEST_SUITE_P(Levels, BattleScreens,
                         ::testing::Values(BattleShot{1, false}, BattleShot{40, false},
                                           BattleShot{1000, true}),
                         [](const ::testing::TestParamInfo<BattleShot>& p) {
                           return "Level" + std::to_string(p.param.level) +
                                  (p.param.boosted ? "Boosted" : "");
                         });

}  // namespace
}  // namespace nimbrel
