/*
 * Opens real SDL windows through the backend and checks their size, place and fullscreen state,
 * what is kept in the state file between openings, and when audio output pauses. Most tests open a
 * window, change it with SDL calls, step one frame so that the backend sees the change, and read
 * the shape before closing. Closing writes the state file, which the next opening in the same test
 * reads. The last test needs no window and checks when a start error shows no message box.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

#include "platform/audio/audio_device.h"
#include "platform/audio/audio_mixer.h"
#include "platform/backend/sdl_backend.h"
#include "platform/backend/window_state.h"
#include "platform/base/log.h"
#include "platform/scene/camera.h"
#include "platform/scene/scene.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

// The window's shape as the desktop sees it, under SDL's dummy driver: its display is
// 1024x768, all of it usable.
namespace nimbrel::platform {

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// WindowState, outside the unnamed one. A failed comparison then reads "700x660 at 100,120
// fullscreen".
inline void PrintTo(const WindowState& s, std::ostream* os) {
  *os << s.width << "x" << s.height;
  if (s.x && s.y) *os << " at " << *s.x << "," << *s.y;
  if (s.fullscreen) *os << " fullscreen";
}

namespace {

using nimbrel::testing::ScopedEnv;
using nimbrel::testing::TempDir;

// SDL numbers windows from 1, so trying the low ids finds the open window without asking the
// backend for it; null when none of them is open.
SDL_Window* theWindow() {
  for (Uint32 id = 1; id < 16; ++id)
    if (SDL_Window* w = SDL_GetWindowFromID(id)) return w;
  return nullptr;
}

struct Shape {
  int x, y, w, h;
  bool fullscreen;
};

Shape shapeOfTheWindow() {
  SDL_Window* w = theWindow();
  Shape s{};
  if (!w) return s;
  SDL_GetWindowPosition(w, &s.x, &s.y);
  SDL_GetWindowSize(w, &s.w, &s.h);
  // SDL_WINDOW_FULLSCREEN_DESKTOP contains this bit too, so the test holds for both kinds of
  // fullscreen.
  s.fullscreen = (SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN) != 0;
  return s;
}

// Only queues the event, as if the desktop had sent it; the window itself is not changed, and the
// backend meets the event in its next step.
void pushWindowEvent(Uint8 what) {
  SDL_Event e;
  SDL_zero(e);
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = SDL_GetWindowID(theWindow());
  e.window.event = what;
  SDL_PushEvent(&e);
}

class WindowShape : public ::testing::Test {
 protected:
  // Members are built in the order of their declaration, not of this list: the driver variable is
  // set first, and the mixer exists before the scene is given its address. Destruction runs the
  // other way, so the scene goes before the mixer.
  WindowShape() : driver_("SDL_VIDEODRIVER", "dummy"), scene(services()) {
    scene.createObject("camera")->addComponent<Camera>();
  }
  Services services() {
    Services s;
    s.mixer = &mixer;
    return s;
  }
  RunOptions options(int w, int h) const {
    RunOptions o;
    o.width = w;
    o.height = h;
    o.windowStateFile = stateFile;
    return o;
  }
  // Opens the window, lets fn change it, runs a frame and closes it.
  template <class F>
  Shape openChangeAndClose(const RunOptions& o, F fn) {
    // A new backend for each opening means that window settings can carry over only through the
    // state file. The shape has to be read before close, while the window still exists.
    SdlBackend backend;
    backend.open(scene, o);
    fn(theWindow());
    backend.step(scene);
    Shape s = shapeOfTheWindow();
    backend.close();
    return s;
  }
  Shape openAndClose(const RunOptions& o) {
    return openChangeAndClose(o, [](SDL_Window*) {});
  }

  ScopedEnv driver_;
  TempDir dir;
  std::string stateFile = (dir.path() / "nimbrel" / "window.ini").string();
  SilentAudioDevice device;
  AudioMixer mixer{device};
  Scene scene;
};

TEST_F(WindowShape, TheWindowComesBackAsItWasLeftUnlessTheCommandLineAsksOtherwise) {
  // Left landscape and moved, within the dummy screen.
  Shape left = openChangeAndClose(options(540, 960), [](SDL_Window* w) {
    SDL_SetWindowSize(w, 700, 660);
    SDL_SetWindowPosition(w, 100, 120);
  });
  ASSERT_EQ(left.w, 700);
  std::optional<WindowState> kept = WindowState::load(stateFile);
  ASSERT_TRUE(kept.has_value()) << "written when the window closed";
  EXPECT_EQ(*kept, (WindowState{700, 660, 100, 120, false}));

  Shape back = openAndClose(options(540, 960));
  EXPECT_EQ(back.w, 700);
  EXPECT_EQ(back.h, 660);
  EXPECT_EQ(back.x, 100);
  EXPECT_EQ(back.y, 120);
  EXPECT_FALSE(back.fullscreen);

  // Left fullscreen: it comes back so, and keeps the windowed size for later.
  openChangeAndClose(options(540, 960), [](SDL_Window* w) {
    SDL_SetWindowFullscreen(w, SDL_WINDOW_FULLSCREEN_DESKTOP);
  });
  kept = WindowState::load(stateFile);
  ASSERT_TRUE(kept.has_value());
  // The windowed size and place are kept beside the fullscreen flag, not overwritten with the
  // 1024x768 that the window covers while fullscreen.
  EXPECT_EQ(*kept, (WindowState{700, 660, 100, 120, true}));
  EXPECT_TRUE(openAndClose(options(540, 960)).fullscreen);

  // --size wins over the kept size, and the kept fullscreen still holds without --fullscreen.
  RunOptions asked = options(400, 720);
  // Without this flag the size in the options is a mere default that gives way to the kept one, as
  // 540x960 did above.
  asked.sizeAsked = true;
  Shape sized = openAndClose(asked);
  EXPECT_TRUE(sized.fullscreen);
  kept = WindowState::load(stateFile);
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(kept->width, 400) << "the asked size, not the fullscreen one, is kept";
  EXPECT_EQ(kept->height, 720);
}

TEST_F(WindowShape, ABrokenStateFileOpensTheAskedWindowAndSaysSo) {
  std::filesystem::create_directories(dir.path() / "nimbrel");
  std::ofstream(stateFile) << "# nimbrel window 1\nwidth=700\nheight=lots\nfullscreen=0\n";
  Log::Capture log;
  // The width line is readable, yet 700 is not used: one bad value rejects the whole file, and
  // both sizes come from the options.
  Shape s = openAndClose(options(540, 700));
  EXPECT_EQ(s.w, 540);
  EXPECT_EQ(s.h, 700);
  int lines = 0;
  for (const std::string& l : log.lines()) lines += l.find(stateFile) != std::string::npos;
  EXPECT_EQ(lines, 1);
  EXPECT_TRUE(WindowState::load(stateFile).has_value()) << "replaced by a good one at close";
}

TEST_F(WindowShape, APlaceOffEveryDisplayIsDroppedAndTheWindowCentred) {
  ASSERT_TRUE((WindowState{500, 700, 3000, 2000, false}.save(stateFile)));
  Shape s = openAndClose(options(540, 960));
  EXPECT_EQ(s.w, 500);
  EXPECT_EQ(s.h, 700);
  // The kept size survives although the place does not: x is (1024 - 500) / 2 = 262 and y is (768
  // - 700) / 2 = 34.
  EXPECT_EQ(s.x, (1024 - 500) / 2);
  EXPECT_EQ(s.y, (768 - 700) / 2);
}

TEST_F(WindowShape, TheWindowIsNeverSmallerThanTheGameNeeds) {
  Shape opened = openChangeAndClose(options(200, 150), [](SDL_Window* w) {
    int minW = 0, minH = 0;
    SDL_GetWindowMinimumSize(w, &minW, &minH);
    EXPECT_EQ(minW, kMinimumWindowSize.w);
    EXPECT_EQ(minH, kMinimumWindowSize.h);
  });
  EXPECT_EQ(opened.w, kMinimumWindowSize.w) << "asked 200x150";
  EXPECT_EQ(opened.h, kMinimumWindowSize.h);
  Shape shrunk = openChangeAndClose(options(540, 700), [](SDL_Window* w) {
    SDL_SetWindowSize(w, 200, 150);  // as the player's drag would
  });
  EXPECT_EQ(shrunk.w, kMinimumWindowSize.w);
  EXPECT_EQ(shrunk.h, kMinimumWindowSize.h);
}

TEST_F(WindowShape, ASizeLargerThanTheScreenOpensFittedOnItWithItsShape) {
  RunOptions o = options(1080, 1920);
  o.windowStateFile.clear();
  Shape s = openAndClose(o);
  SDL_Rect usable{0, 0, 1024, 768};
  EXPECT_EQ(s.h, usable.h);
  // Cutting the height from 1920 to 768 takes the width from 1080 to 432 in the same proportion.
  EXPECT_EQ(s.w, 1080 * 768 / 1920);
  EXPECT_GE(s.y, usable.y) << "the top bar stays on screen";
  EXPECT_GE(s.x, usable.x);
  EXPECT_LE(s.x + s.w, usable.x + usable.w);
}

TEST_F(WindowShape, AudioRestsWhileTheWindowIsMinimisedOrHiddenAndTheGameRunsOn) {
  SdlBackend backend;
  backend.open(scene, options(540, 700));
  ASSERT_TRUE(backend.step(scene));
  EXPECT_FALSE(device.outputPaused());
  const struct {
    Uint8 away, back;
  } pairs[] = {{SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED},
               {SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_SHOWN}};
  // Each pair ends with the output running again, so the next starts from the same state. The
  // second step, with no new event, shows that scene time advances while the window is away.
  for (auto p : pairs) {
    pushWindowEvent(p.away);
    ASSERT_TRUE(backend.step(scene));
    EXPECT_TRUE(device.outputPaused()) << int(p.away);
    const double before = scene.time().realtime;
    ASSERT_TRUE(backend.step(scene));
    EXPECT_GT(scene.time().realtime, before) << "frames go on";
    pushWindowEvent(p.back);
    ASSERT_TRUE(backend.step(scene));
    EXPECT_FALSE(device.outputPaused()) << int(p.back);
  }
  backend.close();
}

TEST(StartError, NoMessageBoxWithoutADisplayToShowItOn) {
  {
    ScopedEnv driver("SDL_VIDEODRIVER", "dummy");
    // With DISPLAY set, the dummy driver alone has to be reason enough to show nothing. The block
    // ends these settings before the case without any display begins.
    ScopedEnv display("DISPLAY", ":0");
    EXPECT_FALSE(showStartError("the data folder is in use")) << "a driver that shows nothing";
  }
  ScopedEnv driver("SDL_VIDEODRIVER", nullptr);
  ScopedEnv display("DISPLAY", nullptr);
  ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
  EXPECT_FALSE(showStartError("the data folder is in use"));
}

}  // namespace
}  // namespace nimbrel::platform
