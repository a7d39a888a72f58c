#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/backend/headless_backend.h"
#include "platform/backend/sdl_backend.h"
#include "platform/render/renderer.h"
#include "platform/render/sprite_renderer.h"
#include "platform/scene/camera.h"
#include "platform/scene/scene.h"
#include "platform/scene/ui.h"
#include "support/temp_dir.h"

extern char** environ;

namespace nimbrel::platform {
namespace {

// Sets or clears an environment variable for the life of a test.
class EnvVar {
 public:
  EnvVar(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~EnvVar() {
    if (old_)
      setenv(name_.c_str(), old_->c_str(), 1);
    else
      unsetenv(name_.c_str());
  }
  EnvVar(const EnvVar&) = delete;
  EnvVar& operator=(const EnvVar&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// A private X server, stopped with the test. The server picks a free display itself and names
// it on a pipe once it accepts clients, so runs at the same time never race for one.
class Xvfb {
 public:
  static std::string binary() {
    for (const char* dir : {"/usr/bin/", "/usr/local/bin/", "/bin/"})
      if (exists(std::string(dir) + "Xvfb")) return std::string(dir) + "Xvfb";
    return "";
  }
  /// Starts the server; empty on success, otherwise what went wrong.
  std::string start() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return "no pipe";
    const int kChildFd = 3;
    // Without -noreset the server restarts when its last client leaves and refuses the next
    // window for a moment.
    std::vector<std::string> args{binary(),      "-displayfd", std::to_string(kChildFd),
                                  "-noreset",    "-screen",    "0",
                                  "720x1280x24", "-nolisten",  "tcp"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], kChildFd);  // dup2 drops the close-on-exec
    int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
      close(fds[0]);
      pid_ = -1;
      return "cannot run " + args[0];
    }
    std::string number = readDisplayNumber(fds[0]);
    close(fds[0]);
    if (number.empty()) {
      stop();
      return "Xvfb named no display within 20 s";
    }
    display_ = ":" + number;
    return "";
  }
  void stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }
  ~Xvfb() { stop(); }
  const std::string& display() const { return display_; }

 private:
  // The digits the server writes once it is ready, up to its newline; empty if it ends first.
  static std::string readDisplayNumber(int fd) {
    std::string digits;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      char c;
      if (read(fd, &c, 1) != 1) return "";  // the server ended without a display
      if (c == '\n') return digits;
      if (c < '0' || c > '9') return "";
      digits += c;
    }
    return "";
  }

  pid_t pid_ = -1;
  std::string display_;
};

struct Rgb {
  int r, g, b;
};
Rgb rgb(const Image& img, int x, int y) {
  uint32_t p = img.at(x, y);
  return {int((p >> 16) & 255), int((p >> 8) & 255), int(p & 255)};
}
::testing::AssertionResult near(const Image& img, int x, int y, Rgb want, int tolerance = 8) {
  Rgb c = rgb(img, x, y);
  if (std::abs(c.r - want.r) <= tolerance && std::abs(c.g - want.g) <= tolerance &&
      std::abs(c.b - want.b) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "pixel (" << x << "," << y << ") is (" << c.r << "," << c.g << "," << c.b << ")";
}

// Frames, presses, clicks and focus changes as the scene saw them.
class Probe : public Component {
 public:
  void update() override {
    ++updates;
    if (scene().input().pointerDown()) ++presses;
  }
  void onApplicationFocus(bool f) override {
    focus.push_back(std::to_string(updates) + (f ? "+" : "-"));
  }
  int updates = 0;
  int presses = 0;
  std::vector<std::string> focus;
};

// A small scene: dark blue sky, a green square in the middle, a red UI corner, a button.
struct SmallScene {
  SmallScene() : scene(Services{}) {
    GameObject* cam = scene.createObject("camera");
    cam->setLocalPosition({0, 0, -10});
    cam->addComponent<Camera>()->backgroundColor = Color::rgba8(10, 20, 90);
    GameObject* square = scene.createObject("square");
    auto* s = square->addComponent<SpriteRenderer>();
    s->sprite = Sprite::make("white", Image(100, 100, 0xFFFFFFFFu));
    s->color = Color::rgba8(0, 230, 0);
    GameObject* canvas = scene.createObject("canvas");
    canvas->addComponent<Canvas>();
    GameObject* corner = scene.createObject("corner", canvas);
    corner->addComponent<RectTransform>()->set({0, 0}, {0, 0}, {0, 0}, {}, {120, 120});
    corner->addComponent<UIImage>()->color = Color::rgba8(230, 0, 0);
    GameObject* b = scene.createObject("button", canvas);
    b->addComponent<RectTransform>()->set({.5f, 1}, {.5f, 1}, {.5f, 1}, {0, -100}, {300, 200});
    b->addComponent<UIImage>()->color = Color::rgba8(200, 200, 0);
    b->addComponent<Button>()->onClick = [this] { ++clicks; };
    scene.createObject("events")->addComponent<EventSystem>();
    probe = scene.createObject("probe")->addComponent<Probe>();
  }
  Scene scene;
  Probe* probe;
  int clicks = 0;
};

// Window geometry of the button: canvas 1080 wide, button centre 200 canvas units from the top.
constexpr float kButtonX = 0.5f;
constexpr float kButtonYFromTop = 200.0f / 1920.0f;

// The id of the one window a test has open (SDL numbers windows from 1), or 0.
Uint32 openWindowId() {
  for (Uint32 id = 1; id < 16; ++id)
    if (SDL_GetWindowFromID(id)) return id;
  return 0;
}

// Queues a device event in the system's own queue, as the device would send it: mouse
// positions in window pixels, fingers at 0 to 1 across the window.
void pushEvent(const WindowEvent& w) {
  using K = WindowEvent::Kind;
  SDL_Event e;
  SDL_zero(e);
  Uint32 id = openWindowId();
  Uint32 mouseId = w.fromTouch ? SDL_TOUCH_MOUSEID : 0;
  auto windowEvent = [&](Uint8 what) {
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = id;
    e.window.event = what;
  };
  switch (w.kind) {
    case K::MouseDown:
    case K::MouseUp:
      e.type = w.kind == K::MouseDown ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
      e.button = {e.type,
                  0,
                  id,
                  mouseId,
                  SDL_BUTTON_LEFT,
                  Uint8(w.kind == K::MouseDown ? SDL_PRESSED : SDL_RELEASED),
                  1,
                  0,
                  int(w.x),
                  int(w.y)};
      break;
    case K::MouseMove:
      e.type = SDL_MOUSEMOTION;
      e.motion.windowID = id;
      e.motion.which = mouseId;
      e.motion.x = int(w.x);
      e.motion.y = int(w.y);
      break;
    case K::FingerDown:
    case K::FingerMove:
    case K::FingerUp:
      e.type = w.kind == K::FingerDown ? SDL_FINGERDOWN
               : w.kind == K::FingerUp ? SDL_FINGERUP
                                       : SDL_FINGERMOTION;
      e.tfinger.touchId = 1;
      e.tfinger.fingerId = SDL_FingerID(w.finger);
      e.tfinger.x = w.x;
      e.tfinger.y = w.y;
      e.tfinger.pressure = 1.0f;
      e.tfinger.windowID = id;
      break;
    case K::FocusLost:
      windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
      break;
    case K::FocusGained:
      windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
      break;
    case K::Minimized:
      windowEvent(SDL_WINDOWEVENT_MINIMIZED);
      break;
    case K::Restored:
      windowEvent(SDL_WINDOWEVENT_RESTORED);
      break;
    case K::Quit:
      e.type = SDL_QUIT;
      break;
    default:
      ADD_FAILURE() << "keys and game controllers have helpers of their own";
      return;
  }
  SDL_PushEvent(&e);
}

class DummyWindowTest : public ::testing::Test {
 protected:
  DummyWindowTest() : driver_("SDL_VIDEODRIVER", "dummy") {}
  RunOptions options(int w, int h) {
    RunOptions o;
    o.width = w;
    o.height = h;
    return o;
  }

 private:
  EnvVar driver_;
};

TEST_F(DummyWindowTest, MouseAndTouchReachTheSceneThroughTheSystemQueue) {
  using K = WindowEvent::Kind;
  SmallScene s;
  SdlBackend backend;
  backend.open(s.scene, options(1080, 1920));  // twice the logical canvas
  EXPECT_EQ(backend.rendererName(), "software") << "no GPU under the dummy driver";
  backend.step(s.scene);
  EXPECT_EQ(s.scene.screenWidth(), 540);
  EXPECT_EQ(s.scene.screenHeight(), 960);

  float wx = kButtonX * 1080.0f;
  float wy = kButtonYFromTop * 1920.0f;
  pushEvent({K::MouseDown, wx, wy});
  pushEvent({K::MouseUp, wx, wy});
  backend.step(s.scene);
  EXPECT_EQ(s.clicks, 1) << "mouse click in window pixels";

  pushEvent({K::FingerDown, kButtonX, kButtonYFromTop, 5});
  pushEvent({K::MouseDown, wx, wy, 0, true});  // what the system makes up from it
  backend.step(s.scene);
  pushEvent({K::FingerUp, kButtonX, kButtonYFromTop, 5});
  pushEvent({K::MouseUp, wx, wy, 0, true});
  backend.step(s.scene);
  EXPECT_EQ(s.clicks, 2) << "finger tap";
  EXPECT_EQ(s.probe->presses, 2) << "the touch counts once";

  pushEvent({K::FingerDown, kButtonX, kButtonYFromTop, 5});
  pushEvent({K::FingerUp, kButtonX, 0.9f, 5});
  backend.step(s.scene);
  EXPECT_EQ(s.clicks, 2) << "a touch lifted off the button";
  backend.close();
}

TEST_F(DummyWindowTest, FocusArrivesOnChangeAndQuitEndsWithOneMoreFrame) {
  using K = WindowEvent::Kind;
  SmallScene s;
  SdlBackend backend;
  backend.open(s.scene, options(540, 960));
  ASSERT_TRUE(backend.step(s.scene));
  EXPECT_EQ(s.probe->focus, (std::vector<std::string>{"1+"})) << "the first frame is a gain";
  pushEvent({K::FocusLost});
  pushEvent({K::Minimized});
  ASSERT_TRUE(backend.step(s.scene));
  pushEvent({K::Restored});
  pushEvent({K::FocusGained});
  ASSERT_TRUE(backend.step(s.scene));
  pushEvent({K::Quit});
  EXPECT_FALSE(backend.step(s.scene)) << "the frame after a quit is the last";
  EXPECT_FALSE(backend.step(s.scene));
  EXPECT_EQ(s.probe->focus, (std::vector<std::string>{"1+", "1-", "2+", "3-"}));
  EXPECT_EQ(s.probe->updates, 4) << "one frame ran after the focus loss of the quit";
  EXPECT_EQ(backend.framesRun(), 4);
}

TEST_F(DummyWindowTest, ATerminationSignalQuitsLikeClosingTheWindow) {
  SmallScene s;
  SdlBackend backend;
  backend.open(s.scene, options(540, 960));
  ASSERT_TRUE(backend.step(s.scene));
  raise(SIGTERM);
  EXPECT_FALSE(backend.step(s.scene));
  EXPECT_EQ(s.probe->focus, (std::vector<std::string>{"1+", "1-"}));
  EXPECT_EQ(s.probe->updates, 2);
}

TEST_F(DummyWindowTest, AFrameLimitEndsTheRunWithItsScreenshot) {
  SmallScene s;
  SdlBackend backend;
  RunOptions o = options(270, 480);
  o.frames = 4;
  nimbrel::testing::TempDir folder;
  o.screenshotPath = folder.file("window.png");
  EXPECT_EQ(backend.run(s.scene, o), 0);
  EXPECT_EQ(s.probe->updates, 4);
  EXPECT_FALSE(backend.isOpen());
  Image png = Renderer::loadPng(o.screenshotPath);
  ASSERT_EQ(png.width, 270);
  ASSERT_EQ(png.height, 480);
  EXPECT_TRUE(near(png, 135, 240, {0, 230, 0}));
  EXPECT_TRUE(near(png, 10, 470, {230, 0, 0}));
  EXPECT_TRUE(near(png, 250, 240, {10, 20, 90}));
}

TEST(Window, WithoutADisplayTheErrorNamesHeadless) {
  EnvVar driver("SDL_VIDEODRIVER", nullptr);
  EnvVar display("DISPLAY", nullptr);
  EnvVar wayland("WAYLAND_DISPLAY", nullptr);
  SmallScene s;
  SdlBackend backend;
  RunOptions o;
  o.frames = 2;
  try {
    backend.run(s.scene, o);
    FAIL() << "a window opened without a display";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("--headless"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(backend.isOpen());
}

// Opens a window on the current display, draws the small scene and checks what came out;
// returns what went wrong, or nothing.
std::string windowRoundTrip(const nimbrel::testing::TempDir& folder) {
  std::string wrong;
  auto check = [&](::testing::AssertionResult r, const std::string& what) {
    if (!r) wrong += what + ": " + r.message() + "\n";
  };
  SmallScene s;
  SdlBackend backend;
  RunOptions o;
  o.width = 360;
  o.height = 640;
  backend.open(s.scene, o);
  for (int i = 0; i < 3; ++i) backend.step(s.scene);
  Image img = backend.capture(s.scene);
  std::string renderer = backend.rendererName();
  backend.close();
  if (img.width != 360 || img.height != 640)
    return renderer + ": capture is " + std::to_string(img.width) + "x" +
           std::to_string(img.height);
  check(near(img, 180, 320, {0, 230, 0}), renderer + " sprite");
  check(near(img, 10, 630, {230, 0, 0}), renderer + " UI corner");
  check(near(img, 340, 320, {10, 20, 90}), renderer + " sky");
  check(near(img, 180, 66, {200, 200, 0}), renderer + " button");
  if (s.probe->focus.empty() || s.probe->focus.front() != "1+") wrong += "no first-frame gain\n";

  // The same through the run's own screenshot, on a fresh window.
  SmallScene again;
  o.frames = 5;
  o.screenshotFrame = 3;
  o.screenshotPath = folder.file("window.png");
  if (SdlBackend().run(again.scene, o) != 0) wrong += "run did not exit 0\n";
  if (again.probe->updates != 5)
    wrong += "run made " + std::to_string(again.probe->updates) + " frames\n";
  Image png = Renderer::loadPng(o.screenshotPath);
  if (png.width != 360) return wrong + "no screenshot of 360 pixels width";
  check(near(png, 180, 320, {0, 230, 0}), "screenshot sprite");
  check(near(png, 10, 630, {230, 0, 0}), "screenshot UI corner");
  return wrong;
}

TEST(Window, OpensOnARealXServerAndShowsTheScene) {
  if (Xvfb::binary().empty()) GTEST_SKIP() << "no Xvfb binary";
  Xvfb x;
  const std::string failed = x.start();
  ASSERT_EQ(failed, "") << "Xvfb did not start";
  EnvVar display("DISPLAY", x.display().c_str());
  EnvVar driver("SDL_VIDEODRIVER", nullptr);
  EnvVar wayland("WAYLAND_DISPLAY", nullptr);
  nimbrel::testing::TempDir folder;
  // In a child process: the system's GL and D-Bus libraries keep allocations until the
  // process ends, which a sanitizer build's leak check would blame on the tests.
  EXPECT_EXIT(
      {
        std::string wrong = windowRoundTrip(folder);
        std::fputs(wrong.c_str(), stderr);
        std::fflush(stderr);
        _exit(wrong.empty() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// Does something to the process in a chosen frame.
class FrameAction : public Component {
 public:
  FrameAction(int frame, std::function<void()> act) : frame_(frame), act_(std::move(act)) {}
  void update() override {
    if (++seen_ == frame_) act_();
  }

 private:
  int frame_;
  int seen_ = 0;
  std::function<void()> act_;
};

TEST(HeadlessBackend, StepsDeliverTheFirstFrameGainAndFocusChangesOnce) {
  SmallScene s;
  HeadlessBackend backend;
  backend.setFocus(s.scene, true);
  EXPECT_TRUE(s.probe->focus.empty());
  backend.step(s.scene, 2);
  backend.setFocus(s.scene, false);
  backend.setFocus(s.scene, false);
  backend.step(s.scene);
  backend.setFocus(s.scene, true);
  EXPECT_EQ(s.probe->focus, (std::vector<std::string>{"1+", "2-", "3+"}));
  EXPECT_EQ(backend.framesRun(), 3);
  EXPECT_FLOAT_EQ(float(s.scene.time().realtime), 3.0f / 60.0f) << "fixed frame time";
}

TEST(HeadlessBackend, AStopSignalGivesAFocusLossAndOneMoreFrame) {
  struct Case {
    const char* what;
    std::function<void()> stop;
  };
  const Case cases[] = {
      {"SIGTERM", [] { raise(SIGTERM); }},
      {"SIGINT", [] { raise(SIGINT); }},
      {"a stop request", [] { HeadlessBackend::requestStop(); }},
  };
  struct sigaction before;
  sigaction(SIGTERM, nullptr, &before);
  for (const Case& c : cases) {
    SmallScene s;
    s.scene.createObject("stopper")->addComponent<FrameAction>(3, c.stop);
    HeadlessBackend backend;
    EXPECT_EQ(backend.run(s.scene, RunOptions{}), 0) << c.what;
    EXPECT_EQ(s.probe->focus, (std::vector<std::string>{"1+", "3-"})) << c.what;
    EXPECT_EQ(s.probe->updates, 4) << c.what;
  }
  struct sigaction now;
  sigaction(SIGTERM, nullptr, &now);
  EXPECT_EQ(now.sa_handler, before.sa_handler) << "the run puts the old handler back";
}

TEST(HeadlessBackend, TheScreenshotIsOfTheFrameAskedFor) {
  SmallScene s;
  auto* cam = s.scene.findObjectOfType<Camera>();
  int frame = 0;
  s.scene.createObject("painter")->addComponent<FrameAction>(
      2, [&] { cam->backgroundColor = Color::rgba8(250, 100, 0); });
  s.scene.createObject("repainter")->addComponent<FrameAction>(3, [&] {
    cam->backgroundColor = Color::rgba8(0, 0, 0);
    ++frame;
  });
  RunOptions o;
  o.frames = 4;
  o.screenshotFrame = 2;
  nimbrel::testing::TempDir folder;
  o.screenshotPath = folder.file("frame2.png");
  HeadlessBackend backend;
  EXPECT_EQ(backend.run(s.scene, o), 0);
  EXPECT_EQ(frame, 1);
  EXPECT_EQ(s.probe->updates, 4);
  Image png = Renderer::loadPng(o.screenshotPath);
  ASSERT_EQ(png.width, 540);
  EXPECT_TRUE(near(png, 500, 480, {250, 100, 0}));
}

}  // namespace
}  // namespace nimbrel::platform
