#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/backend/backend.h"
#include "platform/backend/frame_loop.h"
#include "platform/base/image.h"

namespace nimbrel::platform {

/// The keys the game answers.
enum class Key { Other, Left, Right, Up, Down, W, A, S, D, Space, Enter, Tab, Escape, P, M, F11 };
/// The game controller's buttons the game answers, by their place on a standard pad.
enum class PadButton { Other, A, B, Start, DpadUp, DpadDown, DpadLeft, DpadRight };

/// A window or device event reduced to what the game reacts to.
struct WindowEvent {
  enum class Kind {
    MouseDown,
    MouseMove,
    MouseUp,
    FingerDown,
    FingerMove,
    FingerUp,
    FocusLost,
    FocusGained,
    Minimized,
    Restored,
    Quit,
    KeyDown,
    KeyUp,
    PadDown,
    PadUp,
    /// The left stick: x and y of -1 to 1, y down.
    PadStick,
    PadRemoved,
  };
  Kind kind = Kind::MouseMove;
  /// Mouse: pixels of the logical canvas from its top left. Finger: 0 to 1 across it. Stick:
  /// its position.
  float x = 0.0f;
  float y = 0.0f;
  /// The finger, or the game controller.
  int64_t finger = 0;
  /// A mouse event that the system made up from a touch.
  bool fromTouch = false;
  Key key = Key::Other;
  bool shift = false;
  bool alt = false;
  /// A key held down long enough to repeat.
  bool repeat = false;
  PadButton pad = PadButton::Other;
};

/// Folds the mouse and the first finger into the scene's one pointer (y up from the bottom
/// left of its screen), keys and game controllers into its steering and actions, and turns
/// window focus, minimising and quitting into focus reports.
class EventTranslator {
 public:
  /// The stick's travel that counts as resting: worn sticks rarely centre exactly.
  static constexpr float kStickDeadZone = 0.25f;

  /// Reports focus to the frame loop's delivery.
  explicit EventTranslator(FocusDelivery& focus) : focus_(focus) {}
  /// Applies one event to the scene's pointer or focus; the scene's screen is the canvas.
  void apply(Scene& scene, const WindowEvent& e);
  /// True once the window was closed or the process asked to stop.
  bool quitRequested() const { return quit_; }
  /// Called for F11 and Alt+Enter.
  std::function<void()> toggleFullscreen;

 private:
  enum class Source { None, Mouse, Finger };
  enum Held : unsigned { kLeft = 1, kRight = 2, kUp = 4, kDown = 8 };
  void press(Scene& scene, Vec2 p, Source s, int64_t finger);
  void release(Scene& scene, Vec2 p);
  void key(Scene& scene, const WindowEvent& e, bool down);
  void pad(Scene& scene, const WindowEvent& e, bool down);
  void hold(unsigned& held, unsigned bit, bool down);
  void steer(Scene& scene);

  Source source_ = Source::None;
  int64_t finger_ = 0;
  FocusDelivery& focus_;
  bool quit_ = false;
  unsigned keysHeld_ = 0;
  unsigned dpadHeld_ = 0;
  Vec2 stick_;
  int64_t stickPad_ = -1;
  Vec2 steering_;
};

/// Which SDL renderer a window draws with, and why.
struct RendererChoice {
  bool software = false;  // SDL's software renderer, else OpenGL
  std::string reason;
};

/// What the machine tells of its OpenGL before any of it is loaded.
struct GlSigns {
  const char* alwaysSoftware = nullptr;  // $LIBGL_ALWAYS_SOFTWARE
  const char* galliumDriver = nullptr;   // $GALLIUM_DRIVER
  bool gpuDevice = true;                 // a GPU's device node exists
  /// This machine's, read from the environment and /dev.
  static GlSigns ofThisMachine();
};

/// The renderer for a window: the one asked for ("software" or "opengl"), or with nothing
/// asked, software where OpenGL would draw on the CPU anyway (Mesa's software drivers cost
/// several times the CPU of SDL's software renderer, and their libraries most of the
/// program's memory), OpenGL where there is a GPU.
RendererChoice chooseRenderer(const std::string& asked, const GlSigns& gl);

/// True for the GL_RENDERER string of a driver that draws on the CPU (llvmpipe, softpipe,
/// swrast).
bool isSoftwareGl(const std::string& glRenderer);

/// Runs the game in a resizable portrait window.
class SdlBackend final : public Backend {
 public:
  SdlBackend();
  ~SdlBackend() override;
  SdlBackend(const SdlBackend&) = delete;
  SdlBackend& operator=(const SdlBackend&) = delete;

  /// Opens the window, runs frames until it is closed (or options.frames are done), closes.
  /// Returns 0, or 1 when the screenshot asked for was not saved. Only a desktop waits for
  /// the frames; a browser's come after it returns (see loop()).
  int run(Scene& scene, const RunOptions& options) override;
  /// The window's one frame loop, on a window already open on scene: frames until the run is
  /// over, then closes and tells done the exit code. A desktop loops here; a browser's frames
  /// come after this returns, so the scene and this backend must be owned by whatever done
  /// holds.
  void loop(Scene& scene, std::function<void(int exitCode)> done);

  /// Opens the window and its renderer. Throws std::runtime_error, naming --headless, when
  /// there is no display, and naming the paths searched when there is no font.
  void open(Scene& scene, const RunOptions& options);
  /// Opens the window before the scene it will show exists; attach() the scene before it is
  /// built, so it knows its screen from the start.
  void open(const RunOptions& options);
  void attach(Scene& scene);
  /// One frame: events, the scene's frame with drawing, present, pacing. False once the run
  /// is over: the frame limit was reached or the last frame after a quit request has run.
  bool step(Scene& scene);
  /// Takes the system's queued events into the scene as step() does, without a frame; game
  /// controllers start at once.
  void pumpEvents(Scene& scene);
  /// Whether the window fills the screen.
  bool fullscreen() const;
  /// Closes the window; the backend may open again.
  void close();
  bool isOpen() const;
  /// The run's exit code: 0, or 1 when the screenshot asked for was not saved.
  int exitCode() const;

  /// Draws the scene as it stands into the window's back buffer and reads it back.
  Image capture(Scene& scene);
  /// The name of the SDL renderer in use ("software", "opengl", ...).
  std::string rendererName() const;
  /// The focus the scene has been told of.
  bool focused() const;
  /// Frames run since open().
  int64_t framesRun() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

/// Shows an error that stopped the game from starting in a message box, when there is a display
/// to show it on; true when it was shown. The caller prints it as well.
bool showStartError(const std::string& message);

}  // namespace nimbrel::platform
