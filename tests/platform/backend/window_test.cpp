/*
 * Runs the SDL window backend and the headless one against a small scene and checks what its
 * components recorded or which pixels came out. Most window tests use SDL's dummy driver and
 * follow one pattern: open, push events into SDL's queue, step a frame, then read the probes,
 * since queued input reaches the scene only in a step. Tests that need real drawing start a
 * private X server and run the window in a child process, which reports by exit code and stderr.
 * Environment variables choose the driver, so they must be set before a backend opens.
 */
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
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/backend/headless_backend.h"
#include "platform/backend/sdl_backend.h"
#include "platform/backend/window_icon_x11.h"
#include "platform/render/renderer.h"
#include "platform/render/sprite_renderer.h"
#include "platform/scene/camera.h"
#include "platform/scene/scene.h"
#include "platform/scene/ui.h"
#include "support/temp_dir.h"

// POSIX leaves this declaration to the program; it hands the server the test's own environment.
extern char** environ;

namespace nimbrel::platform {
namespace {

// Sets or clears an environment variable for the life of a test.
class EnvVar {
 public:
  EnvVar(const char* name, const char* value) : name_(name) {
    // The old value is copied into a string at once, because the pointer from getenv may no longer
    // hold after the setenv below.
    if (const char* old = std::getenv(name)) old_ = old;
    // A null value means that the variable is removed, which is not the same as setting it to an
    // empty text.
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  // A variable that was not set before is removed again, so later tests in the process find the
  // environment as it was.
  ~EnvVar() {
    if (old_)
      setenv(name_.c_str(), old_->c_str(), 1);
    else
      unsetenv(name_.c_str());
  }
  // A copy would restore the old value a second time, possibly over a newer setting.
  EnvVar(const EnvVar&) = delete;
  EnvVar& operator=(const EnvVar&) = delete;

 private:
  std::string name_;
  // Holds nothing if the variable was unset, which keeps that case apart from one set to an empty
  // text.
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
  // The folders are tried in order and the first hit wins; PATH is not searched. An empty result
  // is what the tests take as their cue to skip.
  static std::string binary() {
    for (const char* dir : {"/usr/bin/", "/usr/local/bin/", "/bin/"})
      if (exists(std::string(dir) + "Xvfb")) return std::string(dir) + "Xvfb";
    return "";
  }
  /// Starts the server; empty on success, otherwise what went wrong.
  std::string start() {
    int fds[2];
    // Close-on-exec keeps these two descriptors out of the server, which gets just the copy made
    // for it below.
    if (pipe2(fds, O_CLOEXEC) != 0) return "no pipe";
    // The first number after the three standard streams. The same constant goes into the arguments
    // and into the dup2, since the server must be told the number it really has.
    const int kChildFd = 3;
    // Without -noreset the server restarts when its last client leaves and refuses the next
    // window for a moment.
    std::vector<std::string> args{binary(),      "-displayfd", std::to_string(kChildFd),
                                  "-noreset",    "-screen",    "0",
                                  "720x1280x24", "-nolisten",  "tcp"};
    // These pointers lead into the strings of args, so args must not change or go away before the
    // spawn. The list has to end with a null pointer.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Both output streams of the server are dropped, which keeps its messages out of the test log.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], kChildFd);  // dup2 drops the close-on-exec
    int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent has to let go of its write end. While it stayed open, a server that died early
    // would never show as end of file, and the reader would wait out its full 20 seconds.
    close(fds[1]);
    // posix_spawn returns its error number directly. After a failure the stored process id means
    // nothing, so it is reset before stop() could signal it.
    if (rc != 0) {
      close(fds[0]);
      pid_ = -1;
      return "cannot run " + args[0];
    }
    std::string number = readDisplayNumber(fds[0]);
    close(fds[0]);
    // Empty covers the time running out, a server that ended early and an unexpected character.
    // The process may still be running in the first case, so it is stopped here.
    if (number.empty()) {
      stop();
      return "Xvfb named no display within 20 s";
    }
    // The digits 99 become ":99", the form that DISPLAY takes.
    display_ = ":" + number;
    return "";
  }
  void stop() {
    // Makes a second stop harmless. The check matters for more than tidiness: kill with 0 or -1
    // would signal a whole process group or every process it may reach.
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    // Waiting reaps the child, so no zombie stays behind and the server is gone when stop()
    // returns.
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }
  // Also covers a test that leaves early through a failed assert.
  ~Xvfb() { stop(); }
  const std::string& display() const { return display_; }

 private:
  // The digits the server writes once it is ready, up to its newline; empty if it ends first.
  static std::string readDisplayNumber(int fd) {
    std::string digits;
    // A steady clock, so a change of the system time neither shortens nor stretches the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd p{fd, POLLIN, 0};
      // Waits at most 100 ms at a time, so the deadline is looked at again even if the server
      // stays silent. An interrupted poll simply goes round once more.
      if (poll(&p, 1, 100) <= 0) continue;
      char c;
      // When the server dies, poll reports the hang-up and read then returns 0, which ends the
      // wait at once.
      if (read(fd, &c, 1) != 1) return "";  // the server ended without a display
      if (c == '\n') return digits;
      if (c < '0' || c > '9') return "";
      digits += c;
    }
    return "";
  }

  // -1 stands for no running server; stop() and a failed start return to it.
  pid_t pid_ = -1;
  std::string display_;
};

struct Rgb {
  int r, g, b;
};
// Pixels are packed with alpha in the top byte, then red, green and blue: 0xFFFF0000 gives 255, 0,
// 0. Alpha is left out of the result.
Rgb rgb(const Image& img, int x, int y) {
  uint32_t p = img.at(x, y);
  return {int((p >> 16) & 255), int((p >> 8) & 255), int(p & 255)};
}
::testing::AssertionResult near(const Image& img, int x, int y, Rgb want, int tolerance = 8) {
  // Each channel is judged by itself: with the default tolerance of 8, a wanted 230 accepts 222 to
  // 238. The failure text carries the colour found, so a log alone shows what was drawn.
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
    // Counts frames with a press in them, so two presses in one frame would add only one.
    if (scene().input().pointerDown()) ++presses;
  }
  void onApplicationFocus(bool f) override {
    // The number is how many updates had run when the change arrived. "1+" is a gain after the
    // first update, and "3-" a loss after the third and before the fourth.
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
    // White pixels take on the tint unchanged, so the square shows exactly the colour set on the
    // next line.
    s->sprite = Sprite::make("white", Image(100, 100, 0xFFFFFFFFu));
    s->color = Color::rgba8(0, 230, 0);
    GameObject* canvas = scene.createObject("canvas");
    canvas->addComponent<Canvas>();
    GameObject* corner = scene.createObject("corner", canvas);
    // Sits in the bottom left corner, 120 canvas units a side. In a window 360 wide the 1080 unit
    // canvas shrinks to a third, so the square covers 40 pixels each way and the checks at (10,
    // 630) fall inside it.
    corner->addComponent<RectTransform>()->set({0, 0}, {0, 0}, {0, 0}, {}, {120, 120});
    corner->addComponent<UIImage>()->color = Color::rgba8(230, 0, 0);
    GameObject* b = scene.createObject("button", canvas);
    // The top edge hangs 100 units below the canvas top and the height is 200, so the button spans
    // 100 to 300 with its centre at 200. kButtonYFromTop depends on these numbers.
    b->addComponent<RectTransform>()->set({.5f, 1}, {.5f, 1}, {.5f, 1}, {0, -100}, {300, 200});
    b->addComponent<UIImage>()->color = Color::rgba8(200, 200, 0);
    // The callback holds the address of this SmallScene, so the object must stay where it was
    // built and not be copied or moved.
    b->addComponent<Button>()->onClick = [this] { ++clicks; };
    scene.createObject("events")->addComponent<EventSystem>();
    probe = scene.createObject("probe")->addComponent<Probe>();
  }
  Scene scene;
  // Borrowed from the scene, so it is good only as long as the scene is.
  Probe* probe;
  int clicks = 0;
};

// Window geometry of the button: canvas 1080 wide, button centre 200 canvas units from the top.
constexpr float kButtonX = 0.5f;
// A fraction of the height, so it fits any window of the canvas's shape: 960 pixels high puts the
// centre at y 100.
constexpr float kButtonYFromTop = 200.0f / 1920.0f;

// The id of the one window a test has open (SDL numbers windows from 1), or 0.
Uint32 openWindowId() {
  // SDL returns null for an id without a window, so the first hit is the open one. Ids from 16 up
  // are not tried.
  for (Uint32 id = 1; id < 16; ++id)
    if (SDL_GetWindowFromID(id)) return id;
  return 0;
}

// Queues a device event in the system's own queue, as the device would send it: mouse
// positions in window pixels, fingers at 0 to 1 across the window.
void pushEvent(const WindowEvent& w) {
  using K = WindowEvent::Kind;
  SDL_Event e;
  // Fields that a case below does not fill, such as the timestamp, are then zero and not leftovers
  // from the stack.
  SDL_zero(e);
  Uint32 id = openWindowId();
  // SDL puts this special id on mouse events it derives from a touch; it is how a receiver can
  // tell them from a real mouse.
  Uint32 mouseId = w.fromTouch ? SDL_TOUCH_MOUSEID : 0;
  // SDL has one event type for all window changes and tells them apart by a second field, which
  // this fills.
  auto windowEvent = [&](Uint8 what) {
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = id;
    e.window.event = what;
  };
  switch (w.kind) {
    case K::MouseDown:
    case K::MouseUp:
      e.type = w.kind == K::MouseDown ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
      // The values follow the field order of SDL's button event: type, time, window, mouse,
      // button, state, click count, padding, x, y. Window coordinates are whole numbers here, so
      // fractions are cut off.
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
      // The finger's number ties the down, move and up events of one touch together.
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
      // Fails the test and returns before the push, so an unsupported kind neither passes
      // unnoticed nor queues a half-filled event.
      ADD_FAILURE() << "keys and game controllers have helpers of their own";
      return;
  }
  // SDL copies the event into its queue, so the local variable may go out of scope.
  SDL_PushEvent(&e);
}

// The driver variable is set before a test body runs and put back after it. Backends are locals of
// the body, so they are gone before the variable changes back.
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
  // Twice the logical canvas, made smaller to fit the dummy display (1024x768) with its shape.
  backend.open(s.scene, options(1080, 1920));
  EXPECT_EQ(backend.rendererName(), "software") << "no GPU under the dummy driver";
  backend.step(s.scene);
  // The scene goes on seeing its logical 540x960, although a display 768 high has no room for a
  // window of that height.
  EXPECT_EQ(s.scene.screenWidth(), 540);
  EXPECT_EQ(s.scene.screenHeight(), 960);
  int windowW = 0, windowH = 0;
  SDL_GetWindowSize(SDL_GetWindowFromID(openWindowId()), &windowW, &windowH);
  // Multiplying crosswise tests the 9 to 16 shape exactly, without rounding: 432x768 would give
  // 6912 on both sides.
  EXPECT_EQ(windowW * 16, windowH * 9) << windowW << "x" << windowH;

  // Mouse events carry window pixels, so the fractions are scaled by the real window size; the
  // finger events further down use them as they are.
  float wx = kButtonX * float(windowW);
  float wy = kButtonYFromTop * float(windowH);
  pushEvent({K::MouseDown, wx, wy});
  pushEvent({K::MouseUp, wx, wy});
  // Press and release arrive in the same frame here, and that must still make a click.
  backend.step(s.scene);
  EXPECT_EQ(s.clicks, 1) << "mouse click in window pixels";

  pushEvent({K::FingerDown, kButtonX, kButtonYFromTop, 5});
  // Events pushed by hand skip SDL's own conversion of touches, so the test adds the derived mouse
  // event itself.
  pushEvent({K::MouseDown, wx, wy, 0, true});  // what the system makes up from it
  backend.step(s.scene);
  pushEvent({K::FingerUp, kButtonX, kButtonYFromTop, 5});
  pushEvent({K::MouseUp, wx, wy, 0, true});
  backend.step(s.scene);
  EXPECT_EQ(s.clicks, 2) << "finger tap";
  EXPECT_EQ(s.probe->presses, 2) << "the touch counts once";

  pushEvent({K::FingerDown, kButtonX, kButtonYFromTop, 5});
  // The lift is at 0.9 of the height, or 1728 units down the canvas, while the button ends at 300.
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
  // Losing the focus and being minimized are two events for one change; the list below expects a
  // single "1-" for the pair. Restoring and regaining the focus likewise give a single "2+".
  pushEvent({K::Minimized});
  ASSERT_TRUE(backend.step(s.scene));
  pushEvent({K::Restored});
  pushEvent({K::FocusGained});
  ASSERT_TRUE(backend.step(s.scene));
  pushEvent({K::Quit});
  EXPECT_FALSE(backend.step(s.scene)) << "the frame after a quit is the last";
  // A step after the last frame runs nothing, which is why the update count below stays at 4.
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
  // Without the handler that the backend has in place by now, this signal would end the test
  // program. raise returns only after the handler has run, so the next step already sees the
  // request.
  raise(SIGTERM);
  EXPECT_FALSE(backend.step(s.scene));
  EXPECT_EQ(s.probe->focus, (std::vector<std::string>{"1+", "1-"}));
  EXPECT_EQ(s.probe->updates, 2);
}

// What the input queue held in each frame: the actions and the steering.
class ActionProbe : public Component {
 public:
  void update() override {
    const Input& in = scene().input();
    // Actions pile up across frames until a test clears the list, whereas the steering holds just
    // the latest frame's value.
    actions.insert(actions.end(), in.actions().begin(), in.actions().end());
    steering = in.steering();
  }
  std::vector<InputAction> actions;
  Vec2 steering;
};

// The modifier travels inside the event, so Shift+Tab needs no separate Shift press. A pushed
// event does not touch SDL's own keyboard state either; whoever wants to know the held keys must
// follow these events.
void pushKey(SDL_Scancode code, SDL_Keycode sym, bool down, Uint16 mod = KMOD_NONE,
             bool repeat = false) {
  SDL_Event e;
  SDL_zero(e);
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.windowID = openWindowId();
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = repeat ? 1 : 0;
  e.key.keysym.scancode = code;
  e.key.keysym.sym = sym;
  e.key.keysym.mod = mod;
  SDL_PushEvent(&e);
}

// The pad is named by its instance id alone, so a test can send its buttons without any device
// attached.
void pushPadButton(SDL_JoystickID pad, SDL_GameControllerButton b, bool down) {
  SDL_Event e;
  SDL_zero(e);
  e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
  e.cbutton.which = pad;
  e.cbutton.button = Uint8(b);
  e.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
  SDL_PushEvent(&e);
}

// SDL's axis values run from -32768 to 32767, and on the vertical stick axis negative is up.
void pushAxis(SDL_JoystickID pad, SDL_GameControllerAxis axis, Sint16 value) {
  SDL_Event e;
  SDL_zero(e);
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.which = pad;
  e.caxis.axis = Uint8(axis);
  e.caxis.value = value;
  SDL_PushEvent(&e);
}

TEST_F(DummyWindowTest, EachKeyBecomesItsActionOnce) {
  using A = InputAction;
  struct Case {
    SDL_Scancode code;
    SDL_Keycode sym;
    Uint16 mod;
    bool repeat;
    std::vector<A> want;
    const char* name;
  };
  // The repeat rows mark the split: focus keys go on acting while held, but Enter and Escape do
  // not. Alt+Enter and F11 are taken by the window and must not reach the scene as actions.
  const Case cases[] = {
      {SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE, false, {A::PressFocused}, "Enter"},
      {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NONE, false, {A::PressFocused}, "keypad Enter"},
      {SDL_SCANCODE_SPACE, SDLK_SPACE, KMOD_NONE, false, {A::PressFocused}, "Space"},
      {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE, false, {A::Back}, "Escape"},
      {SDL_SCANCODE_P, SDLK_p, KMOD_NONE, false, {A::Pause}, "P"},
      {SDL_SCANCODE_M, SDLK_m, KMOD_NONE, false, {A::ToggleSound}, "M"},
      {SDL_SCANCODE_TAB, SDLK_TAB, KMOD_NONE, false, {A::FocusNext}, "Tab"},
      {SDL_SCANCODE_TAB, SDLK_TAB, KMOD_RSHIFT, false, {A::FocusPrevious}, "Shift+Tab"},
      {SDL_SCANCODE_TAB, SDLK_TAB, KMOD_NONE, true, {A::FocusNext}, "a held Tab repeats"},
      {SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_NONE, false, {A::FocusLeft}, "Left"},
      {SDL_SCANCODE_D, SDLK_d, KMOD_NONE, false, {A::FocusRight}, "D"},
      {SDL_SCANCODE_UP, SDLK_UP, KMOD_NONE, true, {A::FocusUp}, "a held Up repeats"},
      {SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE, true, {}, "a held Enter presses once"},
      {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE, true, {}, "a held Escape acts once"},
      {SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT, false, {}, "Alt+Enter is fullscreen"},
      {SDL_SCANCODE_F11, SDLK_F11, KMOD_NONE, false, {}, "F11 is fullscreen"},
      {SDL_SCANCODE_Q, SDLK_q, KMOD_NONE, false, {}, "other keys do nothing"},
  };
  SmallScene s;
  auto* probe = s.scene.createObject("actions")->addComponent<ActionProbe>();
  SdlBackend backend;
  backend.open(s.scene, options(540, 960));
  backend.step(s.scene);
  for (const Case& c : cases) {
    probe->actions.clear();
    pushKey(c.code, c.sym, true, c.mod, c.repeat);
    // Each press is paired with a release, because Left, D and Up also steer and would otherwise
    // stay held into the next case.
    pushKey(c.code, c.sym, false, c.mod);
    backend.step(s.scene);
    EXPECT_EQ(probe->actions, c.want) << c.name;
  }
  EXPECT_EQ(probe->steering.x, 0.0f) << "every steering key was let go";
  // Alt+Enter and F11 each flip the mode once, so the window is back where it began.
  EXPECT_FALSE(backend.fullscreen()) << "two switches";
  backend.close();
}

TEST_F(DummyWindowTest, HeldKeysAndTheStickSteer) {
  SmallScene s;
  auto* probe = s.scene.createObject("actions")->addComponent<ActionProbe>();
  SdlBackend backend;
  backend.open(s.scene, options(540, 960));
  backend.step(s.scene);
  // Steps first, since the probe copies the steering during its update; reading it without a step
  // would give the previous frame's value.
  auto steering = [&] {
    backend.step(s.scene);
    return probe->steering;
  };
  pushKey(SDL_SCANCODE_D, SDLK_d, true);
  Vec2 v = steering();
  EXPECT_EQ(v.x, 1.0f);
  EXPECT_EQ(v.y, 0.0f);
  pushKey(SDL_SCANCODE_UP, SDLK_UP, true);
  pushKey(SDL_SCANCODE_UP, SDLK_UP, true, KMOD_NONE, true);  // its repeat changes nothing
  v = steering();
  // Two full directions are scaled to length 1, so each part is 1 divided by the square root of 2.
  EXPECT_NEAR(v.x, 0.7071f, 1e-3f) << "a diagonal is no faster";
  EXPECT_NEAR(v.y, 0.7071f, 1e-3f);
  // D, Up and Left are now all held. The horizontal part cancels to 0 and the vertical one returns
  // to a full 1.
  pushKey(SDL_SCANCODE_LEFT, SDLK_LEFT, true);
  v = steering();
  EXPECT_EQ(v.x, 0.0f) << "left and right cancel";
  EXPECT_EQ(v.y, 1.0f);
  // Three keys are still down here and no release is ever pushed for them, so the focus loss
  // itself has to clear them.
  pushEvent({WindowEvent::Kind::FocusLost});
  v = steering();
  EXPECT_EQ(v.x, 0.0f) << "a window that lost the keys hears no release";
  EXPECT_EQ(v.y, 0.0f);

  // Just a number for the events to share; no device stands behind it.
  const SDL_JoystickID pad = 77;
  // 8000 of 32767 is 0.244, just inside the resting zone of 0.25.
  pushAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 8000);  // under a quarter: rest
  v = steering();
  EXPECT_EQ(v.x, 0.0f);
  pushAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 32767);
  pushAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, -32768);
  v = steering();
  EXPECT_NEAR(std::hypot(v.x, v.y), 1.0f, 1e-3f) << "pushed all the way";
  EXPECT_GT(v.y, 0.0f) << "up on the stick is up on the screen";
  pushAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, 0);
  pushAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 20000);
  v = steering();
  // 20000 of 32767 is 0.610. Less the zone of 0.25 and divided by the remaining 0.75 that gives
  // 0.480, so the steering grows from 0 at the zone's edge and does not jump.
  EXPECT_NEAR(v.x, (20000.0f / 32767.0f - 0.25f) / 0.75f, 1e-3f) << "counted from the zone's edge";
  pushKey(SDL_SCANCODE_DOWN, SDLK_DOWN, true);
  v = steering();
  EXPECT_EQ(v.y, -1.0f) << "a held key wins over the stick";
  pushKey(SDL_SCANCODE_DOWN, SDLK_DOWN, false);
  v = steering();
  EXPECT_GT(v.x, 0.0f) << "and the stick comes back";
  SDL_Event removed;
  SDL_zero(removed);
  removed.type = SDL_CONTROLLERDEVICEREMOVED;
  // In a removal event this field is the instance id, the same number that the axis events
  // carried. The stick was never centred, so forgetting the pad is what brings the steering to 0.
  removed.cdevice.which = pad;
  SDL_PushEvent(&removed);
  v = steering();
  EXPECT_EQ(v.x, 0.0f) << "an unplugged pad steers no more";
  backend.close();
}

TEST_F(DummyWindowTest, PadButtonsBecomeActions) {
  using A = InputAction;
  SmallScene s;
  auto* probe = s.scene.createObject("actions")->addComponent<ActionProbe>();
  SdlBackend backend;
  backend.open(s.scene, options(540, 960));
  backend.step(s.scene);
  const SDL_GameControllerButton buttons[] = {
      SDL_CONTROLLER_BUTTON_A,          SDL_CONTROLLER_BUTTON_B,
      SDL_CONTROLLER_BUTTON_START,      SDL_CONTROLLER_BUTTON_DPAD_UP,
      SDL_CONTROLLER_BUTTON_DPAD_DOWN,  SDL_CONTROLLER_BUTTON_DPAD_LEFT,
      SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDL_CONTROLLER_BUTTON_X};
  // All eight buttons go down and up within one frame. The expected list has seven actions in the
  // order pressed, because X has none.
  for (SDL_GameControllerButton b : buttons) {
    pushPadButton(5, b, true);
    pushPadButton(5, b, false);
  }
  backend.step(s.scene);
  EXPECT_EQ(probe->actions, (std::vector<A>{A::PressFocused, A::Back, A::Pause, A::FocusUp,
                                            A::FocusDown, A::FocusLeft, A::FocusRight}));
  EXPECT_EQ(probe->steering.x, 0.0f);
  backend.close();
}

// A controller plugged in while the game runs is opened and heard; one pulled out is let go.
TEST_F(DummyWindowTest, AVirtualControllerPluggedInDuringPlayIsHeard) {
  SmallScene s;
  auto* probe = s.scene.createObject("actions")->addComponent<ActionProbe>();
  SdlBackend backend;
  backend.open(s.scene, options(540, 960));
  backend.step(s.scene);
  backend.step(s.scene);  // the controllers come up after the first frame
  ASSERT_TRUE(SDL_WasInit(SDL_INIT_GAMECONTROLLER));
  // A dummy window never has the keyboard's focus, and SDL drops pad input without it.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  // Returns a device index, or a negative number on failure. The index is not the instance id that
  // events carry, hence the lookups below.
  const int index = SDL_JoystickAttachVirtual(
      SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
  ASSERT_GE(index, 0) << SDL_GetError();
  // The test needs a handle of its own to set the pad's buttons and axes. It opens the device as a
  // plain joystick only, so finding it open as a game controller below can only be the backend's
  // doing.
  SDL_Joystick* joy = SDL_JoystickOpen(index);
  ASSERT_NE(joy, nullptr);
  backend.step(s.scene);
  ASSERT_TRUE(SDL_IsGameController(index)) << "a virtual pad gets a standard mapping";
  ASSERT_NE(SDL_GameControllerFromInstanceID(SDL_JoystickInstanceID(joy)), nullptr)
      << "the backend opened it";
  SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_A, SDL_PRESSED);
  SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTX, 32767);
  // The virtual values turn into events when SDL next updates its joysticks, so two frames are
  // given for them to arrive. The button stays down throughout and must still count once.
  backend.step(s.scene);
  backend.step(s.scene);
  EXPECT_EQ(probe->actions, std::vector<InputAction>{InputAction::PressFocused});
  EXPECT_GT(probe->steering.x, 0.9f);
  // Read before the close, after which the handle may no longer be used.
  const SDL_JoystickID id = SDL_JoystickInstanceID(joy);
  SDL_JoystickClose(joy);
  SDL_JoystickDetachVirtual(index);
  backend.step(s.scene);
  backend.step(s.scene);
  EXPECT_EQ(probe->steering.x, 0.0f) << "pad " << id << " was pulled out";
  // Hints apply to the whole process, so this one is cleared again for the tests that follow.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, nullptr);
  backend.close();
}

TEST_F(DummyWindowTest, AFrameLimitEndsTheRunWithItsScreenshot) {
  SmallScene s;
  SdlBackend backend;
  RunOptions o = options(360, 640);
  o.frames = 4;
  nimbrel::testing::TempDir folder;
  o.screenshotPath = folder.file("window.png");
  // run() opens the window, steps the four frames, writes the picture and closes, so nothing here
  // calls open or close.
  EXPECT_EQ(backend.run(s.scene, o), 0);
  EXPECT_EQ(s.probe->updates, 4);
  EXPECT_FALSE(backend.isOpen());
  Image png = Renderer::loadPng(o.screenshotPath);
  // The size is asserted first because the pixel checks below would otherwise read outside a
  // smaller picture.
  ASSERT_EQ(png.width, 360);
  ASSERT_EQ(png.height, 640);
  EXPECT_TRUE(near(png, 180, 320, {0, 230, 0}));
  // Rows count from the top, so y 630 of 640 is near the bottom edge, where the red corner lies.
  EXPECT_TRUE(near(png, 10, 630, {230, 0, 0}));
  EXPECT_TRUE(near(png, 340, 320, {10, 20, 90}));
}

TEST(Window, WithoutADisplayTheErrorNamesHeadless) {
  // With the driver choice and both display variables gone, SDL has no screen to open a window on,
  // even on a developer's desktop.
  EnvVar driver("SDL_VIDEODRIVER", nullptr);
  EnvVar display("DISPLAY", nullptr);
  EnvVar wayland("WAYLAND_DISPLAY", nullptr);
  SmallScene s;
  SdlBackend backend;
  RunOptions o;
  o.frames = 2;
  // Caught by hand because the text of the error is checked as well as its type.
  try {
    backend.run(s.scene, o);
    FAIL() << "a window opened without a display";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("--headless"), std::string::npos) << e.what();
  }
  // A failed open must not leave the backend half open.
  EXPECT_FALSE(backend.isOpen());
}

// A picture no system icon looks like: red on the left, blue on the right, a green top row.
Image testIcon() {
  // Wider than high and different on each side, so swapped dimensions, a mirrored or upside-down
  // picture and exchanged red and blue would each show.
  Image icon(24, 16, 0xFF0000FFu);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 12; ++x) icon.at(x, y) = 0xFFFF0000u;
  // Painted last, over both halves, so the top row is green from edge to edge.
  for (int x = 0; x < 24; ++x) icon.at(x, 0) = 0xFF00FF00u;
  return icon;
}

// What the window manager was told the open window's icon is, compared with want; returns what
// differs, or nothing.
std::string iconOfTheWindow(const Image& want) {
  // Reads the icon back from the X server's side of the window, so the whole way there and back is
  // tested.
  std::optional<Image> got = x11WindowIcon(SDL_GetWindowFromID(openWindowId()));
  if (!got) return "the window has no icon\n";
  if (got->width != want.width || got->height != want.height)
    return "the icon is " + std::to_string(got->width) + "x" + std::to_string(got->height) + "\n";
  // An exact comparison of all pixels with alpha included, unlike the tolerant colour checks
  // elsewhere.
  if (got->pixels != want.pixels) return "the icon's pixels differ\n";
  return "";
}

// Opens a window on the current display, draws the small scene and checks what came out;
// returns what went wrong, or nothing.
std::string windowRoundTrip(const nimbrel::testing::TempDir& folder,
                            const std::string& asked = "") {
  // Problems are gathered as text because this runs in a child process, where a failed EXPECT
  // would not reach the parent's result. Most checks carry on after a failure, so one run reports
  // as much as it can.
  std::string wrong;
  auto check = [&](::testing::AssertionResult r, const std::string& what) {
    if (!r) wrong += what + ": " + r.message() + "\n";
  };
  SmallScene s;
  SdlBackend backend;
  RunOptions o;
  o.width = 360;
  o.height = 640;
  o.windowIcon = testIcon;
  o.renderer = asked;
  backend.open(s.scene, o);
  // The icon has to be there as soon as the window is open, before any frame.
  wrong += iconOfTheWindow(testIcon());
  for (int i = 0; i < 3; ++i) backend.step(s.scene);
  Image img = backend.capture(s.scene);
  std::string renderer = backend.rendererName();
  // Closed before the second run below, since openWindowId relies on there being one window. The
  // picture and the renderer's name were taken while it was open.
  backend.close();
  // Returns at once on a wrong size, as the pixel positions below hold only for 360x640.
  if (img.width != 360 || img.height != 640)
    return renderer + ": capture is " + std::to_string(img.width) + "x" +
           std::to_string(img.height);
  check(near(img, 180, 320, {0, 230, 0}), renderer + " sprite");
  check(near(img, 10, 630, {230, 0, 0}), renderer + " UI corner");
  check(near(img, 340, 320, {10, 20, 90}), renderer + " sky");
  // The button's centre is 200/1920 of the height: 66.7 pixels down in a window 640 high.
  check(near(img, 180, 66, {200, 200, 0}), renderer + " button");
  if (s.probe->focus.empty() || s.probe->focus.front() != "1+") wrong += "no first-frame gain\n";

  // The same through the run's own screenshot, on a fresh window.
  SmallScene again;
  o.frames = 5;
  // The picture is taken in the third of five frames, and the update count below shows that the
  // run goes on after it.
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

// Right after launch the pointer rests over the button and nothing has told SDL where it is:
// SDL stamps the click with its stale place, the window's corner. The click must still land.
std::string firstClickBeforeAnyMove() {
  SmallScene s;
  SdlBackend backend;
  RunOptions o;
  o.width = 540;
  o.height = 960;
  backend.open(s.scene, o);
  SDL_Window* window = SDL_GetWindowFromID(openWindowId());
  if (!window) return "no window";
  int wx = 0, wy = 0;
  // Warping works in screen coordinates, so the window's own place is added to the button's offset
  // of 270 and 100 pixels.
  SDL_GetWindowPosition(window, &wx, &wy);
  SDL_WarpMouseGlobal(wx + int(kButtonX * 540.0f), wy + int(kButtonYFromTop * 960.0f));
  // The order matters: the server gets time to report the move, the pump brings the report into
  // the queue, and only then can the flush remove it. Flushing sooner would let the motion arrive
  // later and give the place away.
  SDL_Delay(200);
  SDL_PumpEvents();
  SDL_FlushEvent(SDL_MOUSEMOTION);  // unseen by the game, as after a launch under the pointer
  SDL_FlushEvent(SDL_WINDOWEVENT);
  // The stamped place, 0 and 0, is well off the button, so the click can land only if the backend
  // asks where the pointer really is.
  pushEvent({WindowEvent::Kind::MouseDown, 0.0f, 0.0f});
  pushEvent({WindowEvent::Kind::MouseUp, 0.0f, 0.0f});
  for (int i = 0; i < 3; ++i) backend.step(s.scene);
  backend.close();
  return s.clicks == 1 ? "" : "the click went to " + std::to_string(s.clicks) + " buttons";
}

TEST(Window, TheFirstClickLandsWhereThePointerRestsBeforeItEverMoved) {
  if (Xvfb::binary().empty()) GTEST_SKIP() << "no Xvfb binary";
  Xvfb x;
  const std::string failed = x.start();
  ASSERT_EQ(failed, "") << "Xvfb did not start";
  // Set before the child is forked so that it inherits them. Clearing the driver and the Wayland
  // display leaves SDL the private X server to open on.
  EnvVar display("DISPLAY", x.display().c_str());
  EnvVar driver("SDL_VIDEODRIVER", nullptr);
  EnvVar wayland("WAYLAND_DISPLAY", nullptr);
  // The block runs in a forked child. It leaves through _exit, which skips the exit handlers and
  // their flushing, hence the explicit flush. The empty pattern accepts whatever is on stderr; the
  // exit code decides, and GoogleTest shows the text on a failure.
  EXPECT_EXIT(
      {
        std::string wrong = firstClickBeforeAnyMove();
        std::fputs(wrong.c_str(), stderr);
        std::fflush(stderr);
        _exit(wrong.empty() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// A library of the system's OpenGL that the process has loaded, or nothing.
std::string loadedGlLibrary() {
  // Linux lists the files mapped into the process here, so libraries loaded at run time are found
  // as well as linked ones. What is returned is the path, from the first slash of the line.
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);)
    for (const char* lib : {"libGLX", "libGL.so", "libLLVM", "_dri.so", "libgallium"})
      if (line.find(lib) != std::string::npos) return line.substr(line.find('/'));
  return "";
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
  // Each in a child process: the system's GL and D-Bus libraries keep allocations until the
  // process ends, which a sanitizer build's leak check would blame on the tests; and a child
  // starts with none of them loaded.
  for (const std::string asked : {"", "software", "opengl"}) {
    // Software is expected when asked for by name, or when nothing is asked and the machine has no
    // GPU device. With nothing asked and a GPU present, the renderer's name is left unchecked.
    const bool software =
        asked == "software" || (asked.empty() && !GlSigns::ofThisMachine().gpuDevice);
    // The second window is opened just to read the renderer's name. The library check comes after
    // both have drawn or opened, so it covers everything this child did. The name must begin with
    // "opengl" when that was asked for.
    EXPECT_EXIT(
        {
          std::string wrong = windowRoundTrip(folder, asked);
          SdlBackend backend;
          RunOptions o;
          o.renderer = asked;
          backend.open(o);
          const std::string name = backend.rendererName();
          if (software && name != "software") wrong += "renderer " + name + ", not software\n";
          if (asked == "opengl" && name.find("opengl") != 0) wrong += "renderer " + name + "\n";
          // Software drawing needs none of OpenGL: its driver would hold most of the memory.
          if (software && !loadedGlLibrary().empty()) wrong += "loaded " + loadedGlLibrary() + "\n";
          backend.close();
          std::fputs(wrong.c_str(), stderr);
          std::fflush(stderr);
          _exit(wrong.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "")
        << "renderer asked for: '" << asked << "'";
  }
}

// With nothing asked, OpenGL only where it would not draw on the CPU.
TEST(RendererChoice, IsSoftwareWhereOpenGlWouldDrawOnTheCpu) {
  // A null pointer stands for an unset variable, so the table can tell it from one that is set.
  struct Case {
    const char* asked;
    const char* alwaysSoftware;
    const char* gallium;
    bool gpu;
    bool software;
  };
  // A named renderer wins over all the signs: "opengl" holds even with every one of them against
  // it. With nothing asked, one sign for the CPU is enough, so "iris" without a GPU device still
  // means software.
  const Case cases[] = {
      {"", nullptr, nullptr, true, false},
      {"", nullptr, nullptr, false, true},
      {"", "1", nullptr, true, true},
      {"", "true", nullptr, true, true},
      {"", "0", nullptr, true, false},
      {"", "", nullptr, true, false},
      {"", nullptr, "llvmpipe", true, true},
      {"", nullptr, "softpipe", true, true},
      {"", nullptr, "iris", true, false},
      {"", nullptr, "iris", false, true},
      {"opengl", "1", "llvmpipe", false, false},
      {"software", nullptr, nullptr, true, true},
  };
  for (const Case& c : cases) {
    // The signs are filled in by hand and passed along, so the outcome does not depend on the
    // machine or its environment.
    GlSigns g;
    g.alwaysSoftware = c.alwaysSoftware;
    g.galliumDriver = c.gallium;
    g.gpuDevice = c.gpu;
    const RendererChoice r = chooseRenderer(c.asked, g);
    EXPECT_EQ(r.software, c.software)
        << "asked '" << c.asked << "', LIBGL_ALWAYS_SOFTWARE "
        << (c.alwaysSoftware ? c.alwaysSoftware : "unset") << ", GALLIUM_DRIVER "
        << (c.gallium ? c.gallium : "unset") << ", GPU " << c.gpu;
    EXPECT_FALSE(r.reason.empty());
  }
  // Judged by the renderer name that OpenGL reports, which may carry versions and other details
  // around the telling word.
  EXPECT_TRUE(isSoftwareGl("llvmpipe (LLVM 15.0.6, 256 bits)"));
  EXPECT_TRUE(isSoftwareGl("softpipe"));
  EXPECT_TRUE(isSoftwareGl("Software Rasterizer"));
  EXPECT_FALSE(isSoftwareGl("Mesa Intel(R) UHD Graphics 620 (KBL GT2)"));
  EXPECT_FALSE(isSoftwareGl("NVIDIA GeForce GTX 1060/PCIe/SSE2"));
  EXPECT_FALSE(isSoftwareGl(""));
}

// Does something to the process in a chosen frame.
class FrameAction : public Component {
 public:
  FrameAction(int frame, std::function<void()> act) : frame_(frame), act_(std::move(act)) {}
  void update() override {
    // Counts its own updates from 1 and acts in the one that matches, so the action runs once at
    // most and in the middle of a frame.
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
  // Focus given before the first frame is held back and then arrives as the usual first-frame
  // gain, not as a second one.
  backend.setFocus(s.scene, true);
  EXPECT_TRUE(s.probe->focus.empty());
  backend.step(s.scene, 2);
  backend.setFocus(s.scene, false);
  // A repeat of the same state, which must add nothing to the list.
  backend.setFocus(s.scene, false);
  backend.step(s.scene);
  // No step follows, yet "3+" is expected, so setFocus tells the scene directly once frames have
  // run.
  backend.setFocus(s.scene, true);
  EXPECT_EQ(s.probe->focus, (std::vector<std::string>{"1+", "2-", "3+"}));
  EXPECT_EQ(backend.framesRun(), 3);
  // Three frames of a sixtieth of a second each, 0.05 s, however long the steps really took.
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
  // A null new action only reads the current handler, to compare with after the runs.
  sigaction(SIGTERM, nullptr, &before);
  // The runs share one process, so a stop that outlived its run would end the next one early and
  // its four updates would not be reached.
  for (const Case& c : cases) {
    SmallScene s;
    s.scene.createObject("stopper")->addComponent<FrameAction>(3, c.stop);
    HeadlessBackend backend;
    EXPECT_EQ(backend.run(s.scene, RunOptions{}), 0) << c.what;
    // The stop falls inside the third frame, which still finishes. The loss follows as "3-", and
    // then the fourth and last frame runs.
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
  // The sky turns orange in frame 2 and black in frame 3. A picture taken a frame early would show
  // the scene's dark blue, and one taken a frame late would show black.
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
  // Proves that the repainting in frame 3 really ran, so the orange in the picture is not there
  // for lack of a later change.
  EXPECT_EQ(frame, 1);
  EXPECT_EQ(s.probe->updates, 4);
  Image png = Renderer::loadPng(o.screenshotPath);
  ASSERT_EQ(png.width, 540);
  // Right of the green square and away from the corner and the button, so only the sky is seen
  // here.
  EXPECT_TRUE(near(png, 500, 480, {250, 100, 0}));
}

}  // namespace
}  // namespace nimbrel::platform
