/*
 * Drives coroutine routines through real scene frames and checks when they resume, stop and end.
 * The routines of one component append to its log as they pass each wait, so comparing the log
 * after a set number of frames shows how far each got. A second component starts one wait from a
 * chosen callback and notes frame numbers, which pins a wait's length to the exact frame. Both the
 * frame length and the time scale decide how many frames a wait takes.
 */
#include "platform/scene/routine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scene/collider.h"
#include "platform/scene/physics_world.h"
#include "platform/scene/scene.h"
#include "platform/scene/time.h"

namespace nimbrel::platform {
namespace {

class Runner : public Component {
 public:
  std::vector<std::string> log;

  Routine waitGame(float s) {
    log.push_back("begin");
    co_await WaitSeconds{s};
    log.push_back("game");
  }
  Routine waitReal(float s) {
    co_await WaitRealSeconds{s};
    log.push_back("real");
  }
  // Logs before it waits, so f0 is there as soon as the routine starts and each frame adds the
  // next entry. The wait after the last entry means the routine ends one frame after it logged.
  Routine frames(int n) {
    for (int i = 0; i < n; ++i) {
      log.push_back(std::string("f").append(std::to_string(i)));
      co_await NextFrame{};
    }
  }
  Routine outer() {
    log.push_back("outer");
    co_await waitGame(0.5f);
    log.push_back("after-inner");
  }
  // Takes a pointer because the handle is assigned only when startRoutine returns, after this body
  // has run to its first wait. That wait must stay ahead of the read of *self, and the handle must
  // outlive the routine.
  Routine stopsItself(RoutineHandle* self) {
    co_await NextFrame{};
    stopRoutine(*self);
    log.push_back("still-running-until-suspended");
    co_await NextFrame{};
    log.push_back("never");
  }
};

class RoutineTest : public ::testing::Test {
 protected:
  RoutineTest() : scene(Services{}) {
    object = scene.createObject("runner");
    runner = object->addComponent<Runner>();
  }
  void frames(int n, float dt = 0.1f) {
    for (int i = 0; i < n; ++i) scene.frame(dt);
  }
  Scene scene;
  GameObject* object;
  Runner* runner;
};

TEST_F(RoutineTest, StartRunsToTheFirstWait) {
  runner->startRoutine(runner->waitGame(1.0f));
  EXPECT_EQ(runner->log, std::vector<std::string>{"begin"});
}

// Ten frames of 0.1 s at scale 0 pass 1 s of real time and no game time, so the game wait still
// has its full 0.3 s left. At scale 1 two frames bring 0.2 s, and the third ends it.
TEST_F(RoutineTest, GameTimeWaitsStandStillAtTimeScaleZeroRealTimeWaitsDoNot) {
  runner->startRoutine(runner->waitGame(0.3f));
  runner->startRoutine(runner->waitReal(0.3f));
  Time::setTimeScale(0.0f);
  frames(10);
  EXPECT_EQ(runner->log, (std::vector<std::string>{"begin", "real"}));
  Time::setTimeScale(1.0f);
  frames(2);
  EXPECT_EQ(runner->log.size(), 2u);
  frames(1);
  EXPECT_EQ(runner->log.back(), "game");
}

// Each 0.1 s frame is worth 0.2 s of game time: 0.8 s after four frames, the full 1.0 s after
// five.
TEST_F(RoutineTest, DoubleTimeScaleHalvesTheRealDurationOfGameWaits) {
  Time::setTimeScale(2.0f);
  runner->startRoutine(runner->waitGame(1.0f));
  frames(4);
  EXPECT_EQ(runner->log.size(), 1u);
  frames(1);
  EXPECT_EQ(runner->log.back(), "game");
}

TEST_F(RoutineTest, OneFrameWaitsResumeOncePerFrame) {
  runner->startRoutine(runner->frames(3));
  EXPECT_EQ(runner->log.size(), 1u);
  frames(1);
  EXPECT_EQ(runner->log.size(), 2u);
  frames(5);
  EXPECT_EQ(runner->log, (std::vector<std::string>{"f0", "f1", "f2"}));
}

TEST_F(RoutineTest, AwaitingAnotherRoutineResumesAfterItsEnd) {
  RoutineHandle h = runner->startRoutine(runner->outer());
  EXPECT_TRUE(h.running());
  frames(5);
  EXPECT_EQ(runner->log, (std::vector<std::string>{"outer", "begin", "game"}));
  // The inner wait ends in frame 5, but the routine awaiting it goes on one frame later, in frame
  // 6.
  frames(1);
  EXPECT_EQ(runner->log.back(), "after-inner");
  EXPECT_FALSE(h.running());
}

TEST_F(RoutineTest, StopByHandleAndStopAll) {
  RoutineHandle a = runner->startRoutine(runner->waitGame(0.2f));
  RoutineHandle b = runner->startRoutine(runner->waitReal(0.2f));
  runner->stopRoutine(a);
  EXPECT_FALSE(a.running());
  EXPECT_TRUE(b.running());
  runner->stopAllRoutines();
  frames(5);
  EXPECT_EQ(runner->log, std::vector<std::string>{"begin"});
}

// The handle is declared first because its address goes into the routine before there is a value
// to assign.
TEST_F(RoutineTest, ARoutineThatStopsItselfEndsAtItsNextWait) {
  RoutineHandle h;
  h = runner->startRoutine(runner->stopsItself(&h));
  frames(4);
  EXPECT_EQ(runner->log, std::vector<std::string>{"still-running-until-suspended"});
  EXPECT_EQ(scene.routines().count(), 0u);
}

TEST_F(RoutineTest, RoutinesStopWithTheirObject) {
  RoutineHandle h = runner->startRoutine(runner->waitReal(0.2f));
  object->setActive(false);
  EXPECT_FALSE(h.running());
  object->setActive(true);
  frames(5);
  EXPECT_TRUE(runner->log.empty()) << "reactivation does not bring a stopped routine back";

  runner->startRoutine(runner->waitReal(0.2f));
  object->destroy();
  frames(5);
  EXPECT_EQ(scene.routines().count(), 0u);
}

TEST_F(RoutineTest, DisablingTheComponentDoesNotStopItsRoutines) {
  runner->startRoutine(runner->waitReal(0.2f));
  runner->setEnabled(false);
  frames(3);
  EXPECT_EQ(runner->log, std::vector<std::string>{"real"});
}

// Not even the part before the first wait runs, or "begin" would be in the log.
TEST_F(RoutineTest, NothingStartsOnAnInactiveObject) {
  object->setActive(false);
  RoutineHandle h = runner->startRoutine(runner->waitGame(0.1f));
  EXPECT_FALSE(h.running());
  EXPECT_TRUE(runner->log.empty());
}

// Starts one timed wait from a chosen callback and notes the frames it starts and ends in.
class WaitStarter : public Component {
 public:
  enum class Where { Start, Update, FixedStep, Trigger };
  WaitStarter(Where where, bool real, float seconds, int64_t atFrame)
      : where_(where), real_(real), seconds_(seconds), atFrame_(atFrame) {}
  void start() override { maybeBegin(Where::Start); }
  void update() override { maybeBegin(Where::Update); }
  void fixedUpdate() override { maybeBegin(Where::FixedStep); }
  void onTriggerEnter(GameObject&) override { maybeBegin(Where::Trigger); }
  int64_t startedFrame = -1;
  int64_t endedFrame = -1;

 private:
  // Every callback comes through here, and only the chosen one starts the wait. Since startedFrame
  // stays set, later calls of the same callback do nothing.
  void maybeBegin(Where w) {
    if (w != where_ || startedFrame >= 0) return;
    if (atFrame_ > 0 && Time::frameCount() != atFrame_) return;
    startedFrame = Time::frameCount();
    startRoutine(wait());
  }
  Routine wait() {
    if (real_)
      co_await WaitRealSeconds{seconds_};
    else
      co_await WaitSeconds{seconds_};
    endedFrame = Time::frameCount();
  }
  Where where_;
  bool real_;
  float seconds_;
  int64_t atFrame_;
};

// The expected frame is the starting frame plus the wait divided by the game or real time of one
// frame, rounded up. At scale 2 a 0.3 s game wait gets 0.2 s a frame, so begun in frame 3 it ends
// in frame 5.
TEST(RoutineClock, AWaitCountsFromTheMomentItStartsWhereverItStarts) {
  using W = WaitStarter::Where;
  struct Case {
    const char* what;
    W where;
    bool real;
    float seconds;
    float timeScale;
    float dt;
    int64_t atFrame;      // 0: whenever the callback first comes
    int64_t endsInFrame;  // -1: never
  };
  const Case cases[] = {
      {"0.3 s game wait from update at t = 0.30 ends at 0.60", W::Update, false, 0.3f, 1, 0.1f, 3,
       6},
      {"1 s real wait from start() lasts 60 frames of 1/60 s", W::Start, true, 1.0f, 1,
       1.0f / 60.0f, 0, 61},
      {"game wait from a trigger callback", W::Trigger, false, 0.3f, 1, 0.1f, 0, 4},
      {"real wait from a trigger callback", W::Trigger, true, 1.0f, 1, 0.1f, 0, 11},
      {"game wait from a fixed step", W::FixedStep, false, 0.3f, 1, 0.1f, 2, 5},
      {"game wait from update at time scale 2", W::Update, false, 0.3f, 2, 0.1f, 3, 5},
      {"real wait from update at time scale 0", W::Update, true, 0.3f, 0, 0.1f, 3, 6},
      {"game wait at time scale 0 stands still", W::Update, false, 0.3f, 0, 0.1f, 3, -1},
  };
  for (const Case& c : cases) {
    Scene scene(Services{});
    scene.setPhysics(makeBox2dPhysicsWorld());
    Time::setTimeScale(c.timeScale);
    GameObject* o = scene.createObject("starter");
    Collider::circle(*o, 1.0f);
    // Both objects stay where they were created, so the circles overlap and the trigger cases get
    // their callback.
    Collider::circle(*scene.createObject("toucher"), 1.0f);
    auto* w = o->addComponent<WaitStarter>(c.where, c.real, c.seconds, c.atFrame);
    for (int i = 0; i < 100; ++i) scene.frame(c.dt);
    // Without this check a wait that never started would pass the case that expects -1.
    EXPECT_GE(w->startedFrame, 1) << c.what;
    EXPECT_EQ(w->endedFrame, c.endsInFrame) << c.what;
  }
}

}  // namespace
}  // namespace nimbrel::platform
