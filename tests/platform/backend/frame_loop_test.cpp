/*
 * Runs the frame loop without a window and checks how many frames a run takes, which one is
 * photographed and when the scene hears of focus. Each scene update bumps a counter in a logging
 * component, and both the focus log and the screenshot list record that counter, so their entries
 * name frames. The last test runs the headless backend itself against real paths and checks its
 * exit code.
 */
#include "platform/backend/frame_loop.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/backend/headless_backend.h"

namespace nimbrel::platform {
namespace {

// Notes focus changes by the number of frames seen, and can ask the game to quit.
class FocusLog : public Component {
 public:
  // Counts before comparing, so frames are numbered from 1 and a quitInFrame of 3 asks to quit
  // during the third update.
  void update() override {
    ++updates;
    if (updates == quitInFrame) scene().requestQuit();
  }
  void onApplicationFocus(bool f) override {
    heard.push_back(std::to_string(updates) + (f ? "+" : "-"));
  }
  int updates = 0;
  int quitInFrame = -1;
  std::vector<std::string> heard;
};

struct LoopBench {
  LoopBench() : scene(Services{}) { log = scene.createObject("log")->addComponent<FocusLog>(); }
  // Runs the loop to its end; stopAfter requests a stop once that many frames have run.
  void run(const RunOptions& o, int stopAfter = -1) {
    loop.startRun(o);
    auto frame = [&](bool shot) {
      scene.frame(1.0f / 60.0f);
      if (shot) shots.push_back(log->updates);
    };
    // The stop is worked out afresh before each call: with stopAfter 2 it is true on the third
    // call, which still runs a frame. The default -1 never matches a count that starts at 0.
    while (loop.runFrame(scene, log->updates == stopAfter, frame)) {
      ASSERT_LT(log->updates, 1000) << "the run does not end";
    }
  }
  Scene scene;
  FocusLog* log;
  FrameLoop loop;
  std::vector<int> shots;
};

// Zero means no limit for frames and the last frame for screenshotFrame: limit(4, 0) shoots frame
// 4, while limit(0, 0) runs until a stop or a quit.
RunOptions limit(int64_t frames, int64_t screenshotFrame, bool shoot = true) {
  RunOptions o;
  o.frames = frames;
  o.screenshotFrame = screenshotFrame;
  if (shoot) o.screenshotPath = "picture.png";  // the loop only names the frame
  return o;
}

TEST(FrameLoop, ARunEndsAtItsLimitOrAStopWithOneScreenshotAndALastFocusLoss) {
  struct Case {
    const char* what;
    RunOptions options;
    int stopAfter;    // frames run when a stop is requested (-1: never)
    int quitInFrame;  // the game asks to quit from this frame's update (-1: never)
    int frames;
    std::vector<int> shots;
    std::vector<std::string> heard;
  };
  // A stop after 2 frames gives "2-" and then a last frame 3, the one photographed. A limit of 3
  // has no such extra frame: the loss comes after the last one, as "3-".
  const Case cases[] = {
      {"a frame limit", limit(3, 0, false), -1, -1, 3, {}, {"1+", "3-"}},
      {"the picture of the frame asked for", limit(4, 2), -1, -1, 4, {2}, {"1+", "4-"}},
      {"no frame asked for: the last", limit(4, 0), -1, -1, 4, {4}, {"1+", "4-"}},
      {"a frame asked for beyond the end", limit(2, 5), -1, -1, 2, {}, {"1+", "2-"}},
      {"a one-frame run", limit(1, 0), -1, -1, 1, {1}, {"1+", "1-"}},
      {"a stop: focus loss, then one last frame", limit(0, 0), 2, -1, 3, {3}, {"1+", "2-"}},
      {"a stop before a limit", limit(10, 7), 4, -1, 5, {}, {"1+", "4-"}},
      {"the game quitting", limit(0, 0), -1, 3, 4, {4}, {"1+", "3-"}},
      {"a stop before the first frame", limit(0, 0), 0, -1, 1, {1}, {"1+", "1-"}},
  };
  for (const Case& c : cases) {
    LoopBench b;
    b.log->quitInFrame = c.quitInFrame;
    b.run(c.options, c.stopAfter);
    EXPECT_EQ(b.log->updates, c.frames) << c.what;
    EXPECT_EQ(b.loop.framesRun(), c.frames) << c.what;
    EXPECT_EQ(b.shots, c.shots) << c.what;
    EXPECT_EQ(b.log->heard, c.heard) << c.what;
    // A picture asked for and never taken fails the run instead of passing for one saved.
    EXPECT_EQ(b.loop.missedScreenshot(), !c.options.screenshotPath.empty() && c.shots.empty())
        << c.what;
    EXPECT_FALSE(b.loop.runFrame(b.scene, false, [](bool) { FAIL() << "a frame after the end"; }))
        << c.what;
  }
}

// A loss reported early is held until the first frame has brought the gain, hence "1+" before
// "1-". The repeated report of true leaves no second entry.
TEST(FrameLoop, FocusReportedBeforeTheFirstFrameArrivesAfterItsGain) {
  LoopBench b;
  b.loop.focus().report(b.scene, false);
  b.loop.frame(b.scene, [&](bool) { b.scene.frame(0.1f); });
  b.loop.frame(b.scene, [&](bool) { b.scene.frame(0.1f); });
  b.loop.focus().report(b.scene, true);
  b.loop.focus().report(b.scene, true);
  EXPECT_EQ(b.log->heard, (std::vector<std::string>{"1+", "1-", "2+"}));
  EXPECT_TRUE(b.loop.focus().focused());
}

TEST(FrameLoop, ASecondRunCountsItsOwnFrames) {
  LoopBench b;
  b.run(limit(2, 0));
  b.run(limit(3, 2));
  // The log counts updates over both runs, so frame 2 of the second run is update 2 + 2 = 4.
  EXPECT_EQ(b.shots, (std::vector<int>{2, 4}));
  EXPECT_EQ(b.loop.framesRun(), 5);
}

TEST(HeadlessRun, AScreenshotThatCannotBeSavedFailsTheRun) {
  std::string folder = (std::filesystem::temp_directory_path() / "nimbrel-shot-XXXXXX").string();
  // mkdtemp replaces the X's in place, so it needs the string's own writable buffer.
  ASSERT_NE(mkdtemp(folder.data()), nullptr);
  struct Case {
    const char* what;
    std::string path;
    int code;
  };
  const Case cases[] = {
      {"a folder that exists", folder + "/shot.png", 0},
      {"a folder that does not", folder + "/missing/shot.png", 1},
  };
  for (const Case& c : cases) {
    Scene scene(Services{});
    HeadlessBackend backend;
    RunOptions o;
    o.frames = 2;
    o.screenshotPath = c.path;
    EXPECT_EQ(backend.run(scene, o), c.code) << c.what;
    EXPECT_EQ(std::filesystem::exists(c.path), c.code == 0) << c.what;
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace nimbrel::platform
