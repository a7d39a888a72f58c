/*
 * Checks the battle's progress bar: the layout of its fill between two level badges, the money
 * counter, the growth by kills and the win. The bar's set-up is a routine that has to start inside
 * a frame, so runSetup() adds a SetupStarter and steps the scene until the routine ends; the tests
 * continue from there. Kills are not simulated: a test writes Enemy::kills and then calls
 * addProgress(). Since most of the values involved are static, the fixture resets them before it
 * builds its objects.
 */
#include "hero/progress_bar.h"

#include <gtest/gtest.h>

#include <string>

#include "combat/enemy.h"
#include "combat/spawner.h"
#include "economy/data.h"
#include "economy/money.h"
#include "flow/game_controller.h"
#include "platform/base/clock.h"
#include "platform/scene/scene.h"
#include "platform/store/memory_settings_store.h"

namespace nimbrel {
namespace {

using platform::GameObject;
using platform::RectTransform;
using platform::UIText;

// The layout pass: the badge takes its width at the end of the frame, as a label-fitted
// badge would.
class LaidOutWidth : public platform::Component {
 public:
  float width = 0.0f;
  // Runs after the update step, so when set-up starts in the first frame the badges are still 0
  // wide. Set-up gets the right widths if it waits for this pass before reading them.
  void lateUpdate() override { getComponent<RectTransform>()->setSize({width, 60.0f}); }
};

// Starts the bar's set-up from inside a frame, as the spawn loop does.
class SetupStarter : public platform::Component {
 public:
  platform::RoutineHandle handle;
  bool started = false;
  void update() override {
    // update() runs in each frame, but set-up must be started once.
    if (started) return;
    started = true;
    handle = startRoutine(ProgressBar::I->setup());
  }
};

class ProgressBarTest : public ::testing::Test {
 protected:
  ProgressBarTest() : scene(services()) {
    Data::resetStatics();
    Enemy::resetStatics();
    Spawner::resetStatics();
    ProgressBar::resetStatics();
    GameController::resetStatics();
    Money::resetStatics();
    // These battle values have to follow the resets above, which would otherwise overwrite them.
    Data::gameLevel = 7;
    store.setInt("GameLevel", 7);
    Spawner::enemyCount = 15;
    GameObject* root = scene.createObject("Root");
    // Inactive while its components are added, so GameController is already disabled when the
    // object is activated.
    root->setActive(false);
    root->addComponent<GameController>()->setEnabled(false);
    root->addComponent<Money>();
    root->setActive(true);
    makeBar();
  }

  platform::Services services() {
    platform::Services s;
    s.store = &store;
    s.clock = &clock;
    return s;
  }

  void makeBar() {
    GameObject* o = scene.createObject("ProgressBar");
    scene.createObject("Back", o);
    fill = scene.createObject("Fill", o)->addComponent<RectTransform>();
    // An arbitrary width that set-up has to replace with 0.
    fill->sizeDelta = {123.0f, 10.0f};
    for (float width : {100.0f, 120.0f}) {
      GameObject* badge = scene.createObject("Badge", o);
      badge->addComponent<RectTransform>()->sizeDelta = {0.0f, 60.0f};
      badge->addComponent<LaidOutWidth>()->width = width;
      labels.push_back(scene.createObject("Label", badge)->addComponent<UIText>());
    }
    bar = o->addComponent<ProgressBar>();
    bar->moneyField = scene.createObject("Money", o)->addComponent<UIText>();
  }

  void runSetup() {
    auto* starter = scene.createObject("Starter")->addComponent<SetupStarter>();
    // Stops as soon as the routine has finished, and gives up after three frames so that a hanging
    // set-up fails the test instead of blocking it.
    for (int i = 0; i < 3 && !(starter->started && !starter->handle.running()); ++i)
      scene.frame(0.02f);
    ASSERT_TRUE(starter->started);
    ASSERT_FALSE(starter->handle.running());
  }

  // store and clock must stay above scene: services() hands out their addresses while scene is
  // being constructed.
  platform::MemorySettingsStore store;
  platform::FakeClock clock;
  platform::Scene scene;
  platform::Ref<ProgressBar> bar;
  platform::Ref<RectTransform> fill;
  std::vector<platform::Ref<UIText>> labels;
};

TEST_F(ProgressBarTest, SetupLaysOutTheFillBetweenTheBadges) {
  // Leftovers of an earlier battle, which set-up has to clear.
  ProgressBar::isWin = true;
  ProgressBar::levelMoney = 55;
  runSetup();
  EXPECT_EQ(labels[0]->text, "7");
  EXPECT_EQ(labels[1]->text, "8");
  EXPECT_EQ(fill->anchoredPosition.x, 80.0f) << "20 units inside the 100-wide badge";
  EXPECT_EQ(fill->anchoredPosition.y, 0.0f);
  EXPECT_EQ(fill->size().x, 0.0f);
  EXPECT_EQ(fill->size().y, 30.0f);
  EXPECT_EQ(bar->maxProgressWidth, 500.0f);
  // One step per enemy: 500 / 15 is about 33.3 units.
  EXPECT_EQ(bar->progressUnit, 500.0f / 15.0f);
  EXPECT_EQ(ProgressBar::levelMoney, 0);
  EXPECT_EQ(bar->moneyField->text, "0");
  EXPECT_FALSE(ProgressBar::isWin);
}

TEST_F(ProgressBarTest, MoneyGoesToTheBattleAndToTheBalanceAtOnce) {
  runSetup();
  Data::money = 100;
  bar->addMoney(1234);
  EXPECT_EQ(ProgressBar::levelMoney, 1234);
  EXPECT_EQ(bar->moneyField->text, "1.234k");
  EXPECT_EQ(Data::money, 1334);
  EXPECT_TRUE(store.isCommitted("Money"));
  EXPECT_EQ(store.getLong("Money"), 1334);
  bar->addMoney(16);
  EXPECT_EQ(ProgressBar::levelMoney, 1250);
  // 1234 + 16 = 1250, shown in thousands without the trailing zero.
  EXPECT_EQ(bar->moneyField->text, "1.25k");
}

TEST_F(ProgressBarTest, EachKillAddsAStepAndTheLastOneWinsOnce) {
  runSetup();
  for (int kill = 1; kill <= 14; ++kill) {
    Enemy::kills = kill;
    bar->addProgress();
    EXPECT_FALSE(ProgressBar::isWin) << "kill " << kill;
  }
  // 14 of 15 steps make about 466.7 units, so the bar is not yet full.
  EXPECT_FLOAT_EQ(fill->size().x, 14.0f * 500.0f / 15.0f);
  EXPECT_EQ(fill->size().y, 30.0f);
  EXPECT_EQ(Data::gameLevel, 7);
  EXPECT_FALSE(GameController::isGameStopped);

  Enemy::kills = 15;
  bar->addProgress();
  EXPECT_FLOAT_EQ(fill->size().x, 500.0f);
  EXPECT_TRUE(ProgressBar::isWin);
  EXPECT_EQ(Data::gameLevel, 8);
  EXPECT_EQ(store.getInt("GameLevel"), 8);
  EXPECT_TRUE(store.isCommitted("GameLevel"));
  EXPECT_TRUE(GameController::isGameStopped);
  EXPECT_TRUE(GameController::I->isWin);
  EXPECT_EQ(GameController::state, GameState::Off);

  // The kill count still stands at 15, so isWin is what can keep the level from rising again.
  bar->addProgress();
  EXPECT_EQ(Data::gameLevel, 8) << "a battle is won once";
}

TEST_F(ProgressBarTest, TheWinIsDecidedByTheKillsNotTheFill) {
  runSetup();
  // Twenty steps are more than the fifteen that fill the bar, yet they must not win.
  for (int i = 0; i < 20; ++i) bar->addProgress();
  EXPECT_FALSE(ProgressBar::isWin) << "no kills counted";
  Enemy::kills = 15;
  bar->addProgress();
  EXPECT_TRUE(ProgressBar::isWin);
}

}  // namespace
}  // namespace nimbrel
