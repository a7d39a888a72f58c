/*
 * Checks when app activations are reported and which frame rate is requested on each platform. The
 * first test drives the whole game through focus changes, while the fixtures put the manager alone
 * in a scene with a fake SDK whose start the test completes by hand. That makes the time between
 * init and its callback testable.
 */
#include "services/facebook_analytics_manager.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/base/device_services.h"
#include "platform/scene/scene.h"
#include "support/game_world.h"

namespace nimbrel {
namespace {

TEST(FacebookAnalyticsManager, LogsAnActivationAtStartAndOnEachReturnNeverOnLeaving) {
  testing::GameWorld w;
  w.frames(2);
  EXPECT_EQ(w.analytics.initializations, 1) << "the game-analytics SDK starts once";
  EXPECT_EQ(w.appEvents.activations, 1) << "the start is one activation, focus or not";
  // The start has already logged one activation, so the count equals absence while away and
  // absence + 1 after the return: 1 then 2 in the first round, 3 then 4 in the last.
  for (int absence = 1; absence <= 3; ++absence) {
    w.focus(false);
    w.frames(2);
    EXPECT_EQ(w.appEvents.activations, absence) << "a pause logs nothing";
    w.focus(true);
    w.frames(1);
    EXPECT_EQ(w.appEvents.activations, absence + 1) << "each resume is an activation";
  }
}

// An SDK whose start completes only when the test says so.
class LateAppEvents : public platform::AppEvents {
 public:
  void init(std::function<void()> onInitComplete) override {
    ++inits;
    // Keeping the callback instead of calling it leaves the start pending until complete runs.
    callback = std::move(onInitComplete);
  }
  bool isInitialized() const override { return initialized; }
  void logAppActivation() override { ++activations; }
  void complete(bool ok) {
    // The flag is set before the callback runs, so a callback that asks isInitialized sees the new
    // result. The callback is kept, so a test can report a failure first and a success later.
    initialized = ok;
    if (callback) callback();
  }
  std::function<void()> callback;
  bool initialized = false;
  int inits = 0;
  int activations = 0;
};

class AnalyticsScene : public ::testing::Test {
 protected:
  explicit AnalyticsScene(platform::RuntimePlatform runtime = platform::RuntimePlatform::Linux)
      : scene(platform::Services{.appEvents = &sdk, .runtimePlatform = runtime}) {
    scene.makeCurrent();
  }
  FacebookAnalyticsManager* start() {
    auto* m = scene.createObject("Analytics")->addComponent<FacebookAnalyticsManager>();
    // One frame lets the new component start before the test looks at it.
    scene.frame(1.0f / 60.0f);
    return m;
  }
  // A return from the background as the engine reports it.
  void pauseAndResume() {
    scene.sendApplicationFocus(false);
    scene.sendApplicationFocus(true);
  }
  // Declared before scene, because the scene receives its address and must be destroyed first.
  LateAppEvents sdk;
  platform::Scene scene;
};

TEST_F(AnalyticsScene, NothingIsLoggedUntilTheSdkSaysItIsInitialised) {
  start();
  EXPECT_EQ(sdk.inits, 1);
  pauseAndResume();
  EXPECT_EQ(sdk.activations, 0) << "a resume before the start completed is skipped";
  sdk.complete(false);
  EXPECT_EQ(sdk.activations, 0) << "a failed start logs nothing";
  pauseAndResume();
  EXPECT_EQ(sdk.activations, 0);
  sdk.complete(true);
  EXPECT_EQ(sdk.activations, 1);
  pauseAndResume();
  EXPECT_EQ(sdk.activations, 2);
}

TEST_F(AnalyticsScene, TheFrameRateIsLeftAloneOffTheIPhone) {
  start();
  EXPECT_EQ(scene.targetFrameRate, -1);
}

class IPhoneAnalyticsScene : public AnalyticsScene {
 protected:
  IPhoneAnalyticsScene() : AnalyticsScene(platform::RuntimePlatform::IPhone) {}
};

TEST_F(IPhoneAnalyticsScene, TheIPhoneRunsAtSixtyFrames) {
  start();
  EXPECT_EQ(scene.targetFrameRate, 60);
}

}  // namespace
}  // namespace nimbrel
