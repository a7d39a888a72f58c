#include "platform/backend/sdl_backend.h"

#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include "platform/backend/page_events.h"
#endif

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>
#ifdef __linux__
#include <glob.h>
#endif

#include "platform/audio/audio_mixer.h"
#include "platform/backend/main_loop.h"
#include "platform/backend/window_state.h"
#include "platform/base/log.h"
#include "platform/render/font.h"
#include "platform/render/renderer.h"

namespace nimbrel::platform {

// EventTranslator

void EventTranslator::press(Scene& scene, Vec2 p, Source s, int64_t finger) {
  if (source_ != Source::None) return;  // one pointer: later fingers and buttons are ignored
  source_ = s;
  finger_ = finger;
  scene.input().press(p);
}

void EventTranslator::release(Scene& scene, Vec2 p) {
  source_ = Source::None;
  scene.input().release(p);
}

void EventTranslator::hold(unsigned& held, unsigned bit, bool down) {
  held = down ? held | bit : held & ~bit;
}

// Keys and the D-pad steer in eight directions at full tilt; the stick steers as far as it is
// pushed. Whichever is held wins over the stick.
void EventTranslator::steer(Scene& scene) {
  unsigned held = keysHeld_ | dpadHeld_;
  Vec2 v = stick_;
  if (held) {
    v = {float(bool(held & kRight)) - float(bool(held & kLeft)),
         float(bool(held & kUp)) - float(bool(held & kDown))};
    if (v.x != 0.0f && v.y != 0.0f) v = {v.x * 0.70710678f, v.y * 0.70710678f};
  }
  if (v.x == steering_.x && v.y == steering_.y) return;
  steering_ = v;
  scene.input().steer(v);
}

void EventTranslator::key(Scene& scene, const WindowEvent& e, bool down) {
  using A = InputAction;
  Input& in = scene.input();
  struct Way {
    unsigned bit;
    A focus;
  };
  std::optional<Way> way;
  switch (e.key) {
    case Key::Left:
    case Key::A:
      way = Way{kLeft, A::FocusLeft};
      break;
    case Key::Right:
    case Key::D:
      way = Way{kRight, A::FocusRight};
      break;
    case Key::Up:
    case Key::W:
      way = Way{kUp, A::FocusUp};
      break;
    case Key::Down:
    case Key::S:
      way = Way{kDown, A::FocusDown};
      break;
    default:
      break;
  }
  if (way) {
    if (!e.repeat) {
      hold(keysHeld_, way->bit, down);
      steer(scene);
    }
    if (down) in.act(way->focus);  // a held key goes on moving the focus
    return;
  }
  if (!down) return;
  if (e.key == Key::Tab) return in.act(e.shift ? A::FocusPrevious : A::FocusNext);
  if (e.repeat) return;  // the rest act once per press
  switch (e.key) {
    case Key::Enter:
      if (e.alt) {
        if (toggleFullscreen) toggleFullscreen();
        return;
      }
      return in.act(A::PressFocused);
    case Key::Space:
      return in.act(A::PressFocused);
    case Key::Escape:
      return in.act(A::Back);
    case Key::P:
      return in.act(A::Pause);
    case Key::M:
      return in.act(A::ToggleSound);
    case Key::F11:
      if (toggleFullscreen) toggleFullscreen();
      return;
    default:
      return;
  }
}

void EventTranslator::pad(Scene& scene, const WindowEvent& e, bool down) {
  using A = InputAction;
  Input& in = scene.input();
  auto dpad = [&](unsigned bit, A focus) {
    hold(dpadHeld_, bit, down);
    steer(scene);
    if (down) in.act(focus);
  };
  switch (e.pad) {
    case PadButton::A:
      if (down) in.act(A::PressFocused);
      return;
    case PadButton::B:
      if (down) in.act(A::Back);
      return;
    case PadButton::Start:
      if (down) in.act(A::Pause);
      return;
    case PadButton::DpadUp:
      return dpad(kUp, A::FocusUp);
    case PadButton::DpadDown:
      return dpad(kDown, A::FocusDown);
    case PadButton::DpadLeft:
      return dpad(kLeft, A::FocusLeft);
    case PadButton::DpadRight:
      return dpad(kRight, A::FocusRight);
    case PadButton::Other:
      return;
  }
}

void EventTranslator::apply(Scene& scene, const WindowEvent& e) {
  using K = WindowEvent::Kind;
  float w = float(scene.screenWidth());
  float h = float(scene.screenHeight());
  // Mouse positions name a pixel: take its centre. The screen's y grows upward.
  Vec2 mouse{e.x + 0.5f, h - (e.y + 0.5f)};
  Vec2 touch{e.x * w, (1.0f - e.y) * h};
  bool mine = source_ == Source::Finger && e.finger == finger_;
  switch (e.kind) {
    case K::MouseDown:
      if (e.fromTouch) break;
      scene.input().setPointerHovers(true);
      press(scene, mouse, Source::Mouse, 0);
      break;
    case K::MouseMove:
      if (e.fromTouch || source_ == Source::Finger) break;
      scene.input().setPointerHovers(true);
      scene.input().move(mouse);
      break;
    case K::MouseUp:
      if (!e.fromTouch && source_ == Source::Mouse) release(scene, mouse);
      break;
    case K::FingerDown:
      scene.input().setPointerHovers(false);
      press(scene, touch, Source::Finger, e.finger);
      break;
    case K::FingerMove:
      if (mine) scene.input().move(touch);
      break;
    case K::FingerUp:
      if (mine) release(scene, touch);
      break;
    case K::FocusLost:
    case K::Minimized:
      // A press cut off by the window going away would otherwise stay held.
      if (source_ != Source::None) {
        source_ = Source::None;
        scene.input().release();
      }
      // Keys let go while the window is away send no release to it.
      keysHeld_ = 0;
      steer(scene);
      focus_.report(scene, false);
      break;
    case K::FocusGained:
    case K::Restored:
      focus_.report(scene, true);
      break;
    case K::Quit:
      quit_ = true;
      focus_.report(scene, false);
      break;
    case K::KeyDown:
    case K::KeyUp:
      key(scene, e, e.kind == K::KeyDown);
      break;
    case K::PadDown:
    case K::PadUp:
      pad(scene, e, e.kind == K::PadDown);
      break;
    case K::PadStick: {
      // Inside the dead zone the stick rests; beyond it the travel counts from the zone's edge.
      float length = std::hypot(e.x, e.y);
      Vec2 v;
      if (length > kStickDeadZone) {
        float k = std::min(1.0f, (length - kStickDeadZone) / (1.0f - kStickDeadZone)) / length;
        v = {e.x * k, -e.y * k};
      }
      if (length <= kStickDeadZone && e.finger != stickPad_) break;  // another pad at rest
      stickPad_ = e.finger;
      stick_ = v;
      steer(scene);
      break;
    }
    case K::PadRemoved:
      if (e.finger == stickPad_) {
        stick_ = {};
        stickPad_ = -1;
      }
      dpadHeld_ = 0;
      steer(scene);
      break;
  }
}

// The renderer's choice

GlSigns GlSigns::ofThisMachine() {
  GlSigns g;
  g.alwaysSoftware = std::getenv("LIBGL_ALWAYS_SOFTWARE");
  g.galliumDriver = std::getenv("GALLIUM_DRIVER");
#ifdef __linux__
  // Mesa drives a GPU through a DRM node, NVIDIA's own driver through its device; without
  // either, OpenGL can only be Mesa drawing on the CPU. Looking costs a few system calls,
  // where asking OpenGL would load its driver, tens of megabytes of it.
  glob_t found{};
  const bool dri = glob("/dev/dri/card*", 0, nullptr, &found) == 0 && found.gl_pathc > 0;
  globfree(&found);
  g.gpuDevice = dri || access("/dev/nvidia0", F_OK) == 0 || access("/dev/dxg", F_OK) == 0;
#endif
  return g;
}

bool isSoftwareGl(const std::string& glRenderer) {
  for (const char* name : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
    if (glRenderer.find(name) != std::string::npos) return true;
  return false;
}

RendererChoice chooseRenderer(const std::string& asked, const GlSigns& gl) {
  if (asked == "software") return {true, "asked for with --renderer"};
  if (asked == "opengl") return {false, "asked for with --renderer"};
  auto set = [](const char* v) {
    return v && *v && std::strcmp(v, "0") != 0 && std::strcmp(v, "false") != 0;
  };
  if (set(gl.alwaysSoftware))
    return {true, "LIBGL_ALWAYS_SOFTWARE is set: OpenGL would draw on the CPU"};
  if (gl.galliumDriver && isSoftwareGl(gl.galliumDriver))
    return {true, std::string("GALLIUM_DRIVER is ") + gl.galliumDriver + ", a software driver"};
  if (!gl.gpuDevice) return {true, "no GPU device: OpenGL would draw on the CPU"};
  return {false, "a GPU device was found"};
}

// SdlBackend

namespace {

// Steering goes by the key's place (WASD sits under the left hand on any layout); the rest by
// the letter it types.
Key keyOf(const SDL_Keysym& k) {
  switch (k.scancode) {
    case SDL_SCANCODE_LEFT:
      return Key::Left;
    case SDL_SCANCODE_RIGHT:
      return Key::Right;
    case SDL_SCANCODE_UP:
      return Key::Up;
    case SDL_SCANCODE_DOWN:
      return Key::Down;
    case SDL_SCANCODE_W:
      return Key::W;
    case SDL_SCANCODE_A:
      return Key::A;
    case SDL_SCANCODE_S:
      return Key::S;
    case SDL_SCANCODE_D:
      return Key::D;
    default:
      break;
  }
  switch (k.sym) {
    case SDLK_SPACE:
      return Key::Space;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return Key::Enter;
    case SDLK_TAB:
      return Key::Tab;
    case SDLK_ESCAPE:
      return Key::Escape;
    case SDLK_p:
      return Key::P;
    case SDLK_m:
      return Key::M;
    case SDLK_F11:
      return Key::F11;
    default:
      return Key::Other;
  }
}

PadButton padOf(Uint8 button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
      return PadButton::A;
    case SDL_CONTROLLER_BUTTON_B:
      return PadButton::B;
    case SDL_CONTROLLER_BUTTON_START:
      return PadButton::Start;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return PadButton::DpadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return PadButton::DpadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return PadButton::DpadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return PadButton::DpadRight;
    default:
      return PadButton::Other;
  }
}

// The OpenGL driver's name for itself, from the context the renderer has made current.
std::string glRendererName() {
  using GetString = const unsigned char* (*)(unsigned int);
  constexpr unsigned int kGlRenderer = 0x1F01;
  auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = get ? get(kGlRenderer) : nullptr;
  return name ? reinterpret_cast<const char*>(name) : "";
}

bool isGlRenderer(SDL_Renderer* r) {
  SDL_RendererInfo info;
  return SDL_GetRendererInfo(r, &info) == 0 && std::string_view(info.name).find("opengl") == 0;
}

std::optional<WindowEvent> translate(const SDL_Event& e) {
  using K = WindowEvent::Kind;
  WindowEvent out;
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.button != SDL_BUTTON_LEFT) return std::nullopt;
      out.kind = e.type == SDL_MOUSEBUTTONDOWN ? K::MouseDown : K::MouseUp;
      out.x = float(e.button.x);
      out.y = float(e.button.y);
      out.fromTouch = e.button.which == SDL_TOUCH_MOUSEID;
      return out;
    case SDL_MOUSEMOTION:
      out.kind = K::MouseMove;
      out.x = float(e.motion.x);
      out.y = float(e.motion.y);
      out.fromTouch = e.motion.which == SDL_TOUCH_MOUSEID;
      return out;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
      out.kind = e.type == SDL_FINGERDOWN ? K::FingerDown
                 : e.type == SDL_FINGERUP ? K::FingerUp
                                          : K::FingerMove;
      out.x = e.tfinger.x;  // the renderer has mapped these onto its logical canvas
      out.y = e.tfinger.y;
      out.finger = int64_t(e.tfinger.fingerId);
      return out;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
          out.kind = K::FocusLost;
          return out;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          out.kind = K::FocusGained;
          return out;
        case SDL_WINDOWEVENT_MINIMIZED:
          out.kind = K::Minimized;
          return out;
        case SDL_WINDOWEVENT_RESTORED:
          out.kind = K::Restored;
          return out;
        default:
          return std::nullopt;
      }
    case SDL_QUIT:
      out.kind = K::Quit;
      return out;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      out.kind = e.type == SDL_KEYDOWN ? K::KeyDown : K::KeyUp;
      out.key = keyOf(e.key.keysym);
      if (out.key == Key::Other) return std::nullopt;
      out.shift = (e.key.keysym.mod & KMOD_SHIFT) != 0;
      out.alt = (e.key.keysym.mod & KMOD_ALT) != 0;
      out.repeat = e.key.repeat != 0;
      return out;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      out.kind = e.type == SDL_CONTROLLERBUTTONDOWN ? K::PadDown : K::PadUp;
      out.pad = padOf(e.cbutton.button);
      out.finger = e.cbutton.which;
      if (out.pad == PadButton::Other) return std::nullopt;
      return out;
    default:
      return std::nullopt;
  }
}

// Draws through the backend for one frame, and never longer, even when the frame throws.
class HookScope {
 public:
  HookScope(Scene& scene, std::function<void(Scene&)> hook) : scene_(scene) {
    scene_.setRenderHook(std::move(hook));
  }
  ~HookScope() { scene_.setRenderHook(nullptr); }
  HookScope(const HookScope&) = delete;
  HookScope& operator=(const HookScope&) = delete;

 private:
  Scene& scene_;
};

[[noreturn]] void noDisplay(const std::string& what) {
  throw std::runtime_error("cannot open the game window (" + what +
                           "); on a machine without a display run with --headless");
}

}  // namespace

struct SdlBackend::Impl {
  RunOptions options;
  bool videoUp = false;
  SDL_Window* window = nullptr;
  SDL_Renderer* sdl = nullptr;
  std::unique_ptr<Font> font;
  std::unique_ptr<Renderer> renderer;
  FrameLoop loop;
  EventTranslator events{loop.focus()};
  std::map<SDL_JoystickID, SDL_GameController*> pads;
  std::map<SDL_JoystickID, Vec2> sticks;
  bool padsUp = false;
  bool pointerMoved = false;
  RendererChoice choice;
  int logicalH = 0;
  WindowState windowed;
  Uint64 lastTick = 0;
  bool shotDue = false;
  bool shotFailed = false;

  ~Impl() { close(); }

  void close() {
    keepWindowState();
    unwatchPage();
    // The subsystem stays up: the rumble may hold a controller of its own.
    for (auto& [id, pad] : pads) SDL_GameControllerClose(pad);
    pads.clear();
    sticks.clear();
    renderer.reset();
    if (sdl) SDL_DestroyRenderer(sdl);
    sdl = nullptr;
    if (window) SDL_DestroyWindow(window);
    window = nullptr;
    if (videoUp) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    videoUp = false;
    font.reset();
  }

  void openWindow() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) noDisplay(SDL_GetError());
    videoUp = true;
    // SDL falls back on drivers that show nothing; they count only when asked for by name.
    std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if ((driver == "offscreen" || driver == "dummy") && !(asked && driver == asked))
      noDisplay("no display found");
    choice = chooseRenderer(options.renderer, GlSigns::ofThisMachine());
#ifdef __EMSCRIPTEN__
    choice = {false, "the browser's WebGL"};
#endif
    const WindowState start = startState();
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (start.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window = SDL_CreateWindow("Nimbrel", start.x ? *start.x : int(SDL_WINDOWPOS_CENTERED),
                              start.y ? *start.y : int(SDL_WINDOWPOS_CENTERED), start.width,
                              start.height, flags);
    if (!window) noDisplay(SDL_GetError());
#ifndef __EMSCRIPTEN__
    SDL_SetWindowMinimumSize(window, kMinimumWindowSize.w, kMinimumWindowSize.h);
    fitWithFrame();
#endif
    windowed = start;
    noteWindowedGeometry();
    if (options.windowIcon) setIcon(options.windowIcon());
    if (!choice.software) openGl();
    if (!sdl) {
      // With framebuffer acceleration SDL would show a software renderer's frames through an
      // OpenGL texture, and so load the GL driver all the same.
      SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
      sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!sdl) noDisplay(std::string("no renderer: ") + SDL_GetError());
  }

  static std::vector<ScreenRect> displays() {
    std::vector<ScreenRect> out;
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
      SDL_Rect r;
      if (SDL_GetDisplayBounds(i, &r) == 0) out.push_back({r.x, r.y, r.w, r.h});
    }
    return out;
  }

  // The size, place and fullscreen the window opens with: the asked ones, or those kept from
  // the last run where nothing was asked, fitted to the display's usable area.
  WindowState startState() const {
    WindowState s{options.width, options.height, std::nullopt, std::nullopt, options.fullscreen};
#ifdef __EMSCRIPTEN__
    return s;  // the page sizes the canvas
#endif
    if (std::optional<WindowState> kept = WindowState::load(options.windowStateFile)) {
      kept->keepOnDisplays(displays());
      if (!options.sizeAsked) {
        s.width = kept->width;
        s.height = kept->height;
        s.x = kept->x;
        s.y = kept->y;
      }
      if (!options.fullscreenAsked) s.fullscreen = kept->fullscreen;
    }
    s.width = std::max(s.width, kMinimumWindowSize.w);
    s.height = std::max(s.height, kMinimumWindowSize.h);
    int display = 0;
    if (s.x && s.y) {
      SDL_Rect place{*s.x, *s.y, s.width, s.height};
      for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect r, common;
        if (SDL_GetDisplayBounds(i, &r) == 0 && SDL_IntersectRect(&place, &r, &common)) {
          display = i;
          break;
        }
      }
    }
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(display, &usable) != 0) return s;
    const WindowSize fitted =
        fitWithin({s.width, s.height}, {usable.x, usable.y, usable.w, usable.h});
    if (fitted == WindowSize{s.width, s.height}) return s;
    Log::info("window: " + std::to_string(s.width) + "x" + std::to_string(s.height) +
              " is larger than the screen; opening at " + std::to_string(fitted.w) + "x" +
              std::to_string(fitted.h));
    s.width = fitted.w;
    s.height = fitted.h;
    s.x = usable.x + (usable.w - fitted.w) / 2;
    s.y = usable.y + (usable.h - fitted.h) / 2;
    return s;
  }

  // The window manager's frame is known once the window is there: a window that fills the
  // usable area with its frame beyond it is made smaller, so its title bar stays on screen too.
  void fitWithFrame() {
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) return;
    if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0) return;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(std::max(0, SDL_GetWindowDisplayIndex(window)), &usable) != 0)
      return;
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    const ScreenRect inner{usable.x + left, usable.y + top, usable.w - left - right,
                           usable.h - top - bottom};
    const WindowSize fitted = fitWithin({w, h}, inner);
    if (fitted == WindowSize{w, h}) return;
    SDL_SetWindowSize(window, fitted.w, fitted.h);
    SDL_SetWindowPosition(window, inner.x + (inner.w - fitted.w) / 2,
                          inner.y + (inner.h - fitted.h) / 2);
  }

  // The last size and place the window had as a plain window; fullscreen, minimised and
  // maximised shapes are not what the player would want back in a window.
  void noteWindowedGeometry() {
    const Uint32 f = SDL_GetWindowFlags(window);
    if (f & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED)) return;
    int x = 0, y = 0;
    SDL_GetWindowSize(window, &windowed.width, &windowed.height);
    SDL_GetWindowPosition(window, &x, &y);
    windowed.x = x;
    windowed.y = y;
  }

  void keepWindowState() {
#ifdef __EMSCRIPTEN__
    return;  // a page has no window to bring back
#endif
    if (!window || options.windowStateFile.empty()) return;
    noteWindowedGeometry();
    WindowState s = windowed;
    s.fullscreen = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
    s.save(options.windowStateFile);
  }

  // Minimised or hidden, the game goes quiet; its logic runs on as it did.
  void windowChanged(Scene& scene, const SDL_WindowEvent& e) {
    switch (e.event) {
      case SDL_WINDOWEVENT_MOVED:
      case SDL_WINDOWEVENT_SIZE_CHANGED:
        noteWindowedGeometry();
        break;
      case SDL_WINDOWEVENT_MINIMIZED:
      case SDL_WINDOWEVENT_HIDDEN:
        if (AudioMixer* m = scene.services().mixer) m->device().setOutputPaused(true);
        break;
      case SDL_WINDOWEVENT_RESTORED:
      case SDL_WINDOWEVENT_SHOWN:
        if (AudioMixer* m = scene.services().mixer) m->device().setOutputPaused(false);
        break;
      default:
        break;
    }
  }

  // An accelerated renderer, unless its OpenGL turns out to draw on the CPU.
  void openGl() {
    int index = -1;
    if (options.renderer == "opengl")
      for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
        SDL_RendererInfo info;
        if (SDL_GetRenderDriverInfo(i, &info) == 0 && std::string_view(info.name) == "opengl")
          index = i;
      }
    sdl = SDL_CreateRenderer(window, index, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!sdl) {
      choice = {true, std::string("OpenGL did not start: ") + SDL_GetError()};
      return;
    }
    const std::string gl = isGlRenderer(sdl) ? glRendererName() : "";
    bool mayLeave = options.renderer.empty();
#ifdef __EMSCRIPTEN__
    mayLeave = false;  // a page has WebGL or nothing, whatever draws it
#endif
    if (mayLeave && isSoftwareGl(gl)) {
      SDL_DestroyRenderer(sdl);
      sdl = nullptr;
      choice = {true, "OpenGL's driver is " + gl + ", which draws on the CPU"};
    } else if (!gl.empty()) {
      choice.reason += ", OpenGL driver " + gl;
    }
  }

  void setIcon(const Image& icon) {
    if (icon.width <= 0) return;
    // SDL copies the picture; it is only borrowed here.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(icon.pixels.data()),
                                                        icon.width, icon.height, 32, icon.width * 4,
                                                        SDL_PIXELFORMAT_ARGB8888);
    if (!s) return Log::warning(std::string("no window icon: ") + SDL_GetError());
    SDL_SetWindowIcon(window, s);
    SDL_FreeSurface(s);
  }

  // The logical canvas is the play field: it keeps its width and follows the window's aspect
  // within the field's bounds; SDL centres it in a window of another shape.
  void fitLogicalSize(Scene& scene) {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(sdl, &w, &h);
    int lh = logicalHeight(w, h);
    if (lh != logicalH) {
      SDL_RenderSetLogicalSize(sdl, kLogicalWidth, lh);
      logicalH = lh;
    }
    scene.setScreenSize(kLogicalWidth, logicalH);
  }

  // Game controllers come up after the first frame: starting their subsystem takes about a
  // second, and it then reports every pad already plugged in as an arrival.
  void startPads(bool now = false) {
    if (padsUp || (loop.framesRun() < 1 && !now)) return;
    padsUp = true;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
      Log::info(std::string("no game controllers: ") + SDL_GetError());
      return;
    }
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
      if (SDL_IsGameController(i)) padAdded(i);
  }

  void padAdded(int deviceIndex) {
    SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
    if (!pad) return;
    SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
    if (pads.count(id)) {
      SDL_GameControllerClose(pad);  // opened twice: SDL counts the opens
      return;
    }
    pads[id] = pad;
    Log::info(std::string("game controller attached: ") +
              (SDL_GameControllerName(pad) ? SDL_GameControllerName(pad) : "unnamed"));
  }

  void padRemoved(Scene& scene, SDL_JoystickID id) {
    if (auto it = pads.find(id); it != pads.end()) {
      SDL_GameControllerClose(it->second);
      pads.erase(it);
    }
    sticks.erase(id);
    WindowEvent w;
    w.kind = WindowEvent::Kind::PadRemoved;
    w.finger = id;
    events.apply(scene, w);
  }

  void stickMoved(Scene& scene, const SDL_ControllerAxisEvent& a) {
    if (a.axis != SDL_CONTROLLER_AXIS_LEFTX && a.axis != SDL_CONTROLLER_AXIS_LEFTY) return;
    Vec2& stick = sticks[a.which];
    float v = std::max(-1.0f, float(a.value) / 32767.0f);
    (a.axis == SDL_CONTROLLER_AXIS_LEFTX ? stick.x : stick.y) = v;
    WindowEvent w;
    w.kind = WindowEvent::Kind::PadStick;
    w.x = stick.x;
    w.y = stick.y;
    w.finger = a.which;
    events.apply(scene, w);
  }

  void toggleFullscreen() {
    if (!window) return;
    bool full = SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN;
    if (SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
      Log::info(std::string("fullscreen not switched: ") + SDL_GetError());
  }

  // SDL stamps a button event with the pointer's place as of its last motion event. Until the
  // pointer has moved over the window that place is stale (its corner, or where it was before
  // the window grew to fill the screen under a resting pointer), and a click right after
  // launch would miss the control under it. Where the system can say where the pointer is,
  // ask it.
  void placeUnmovedPointer(WindowEvent& w) {
#ifndef __EMSCRIPTEN__
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || (std::strcmp(driver, "x11") != 0 && std::strcmp(driver, "windows") != 0 &&
                    std::strcmp(driver, "cocoa") != 0))
      return;
    int gx = 0, gy = 0, wx = 0, wy = 0;
    SDL_GetGlobalMouseState(&gx, &gy);
    SDL_GetWindowPosition(window, &wx, &wy);
    SDL_RenderWindowToLogical(sdl, gx - wx, gy - wy, &w.x, &w.y);
#else
    (void)w;
#endif
  }

  void pumpEvents(Scene& scene) {
    startPads();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      if (e.type == SDL_WINDOWEVENT) windowChanged(scene, e.window);
      switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED:
          padAdded(e.cdevice.which);
          continue;
        case SDL_CONTROLLERDEVICEREMOVED:
          padRemoved(scene, e.cdevice.which);
          continue;
        case SDL_CONTROLLERAXISMOTION:
          stickMoved(scene, e.caxis);
          continue;
        default:
          break;
      }
      std::optional<WindowEvent> w = translate(e);
      if (!w) continue;
      using K = WindowEvent::Kind;
      if (w->kind == K::MouseMove && !w->fromTouch) pointerMoved = true;
      if ((w->kind == K::MouseDown || w->kind == K::MouseUp) && !w->fromTouch && !pointerMoved)
        placeUnmovedPointer(*w);
      events.apply(scene, *w);
    }
  }

  float frameSeconds() {
    Uint64 now = SDL_GetPerformanceCounter();
    float dt = lastTick ? float(double(now - lastTick) / double(SDL_GetPerformanceFrequency()))
                        : 1.0f / 60.0f;
    lastTick = now;
    return dt;
  }

  void pace(Scene& scene, Uint64 frameStart) {
#ifdef __EMSCRIPTEN__
    // The page's animation frames pace the loop; a delay would only stall the page.
    return;
#endif
    int fps = scene.targetFrameRate > 0 ? scene.targetFrameRate : 60;
    double spent =
        double(SDL_GetPerformanceCounter() - frameStart) / double(SDL_GetPerformanceFrequency());
    double left = 1.0 / fps - spent;
    if (left > 0.001) SDL_Delay(Uint32(left * 1000.0));
  }

  bool step(Scene& scene) {
    if (loop.finished() || !sdl) return false;
    Uint64 frameStart = SDL_GetPerformanceCounter();
    fitLogicalSize(scene);
    pumpEvents(scene);
    bool more = loop.runFrame(scene, events.quitRequested(), [&](bool shot) {
      shotDue = shot;
      {
        HookScope hook(scene, [this](Scene& s) { drawFrame(s); });
        scene.frame(frameSeconds());
      }
      SDL_RenderPresent(sdl);
    });
    if (more) pace(scene, frameStart);
    return more;
  }

#ifdef __EMSCRIPTEN__
  // A hidden tab gets no animation frames, so its focus loss is told at once, from the page's
  // event: the game pauses, saves and schedules its reminders before the tab sleeps. A closed
  // tab, a phone turned sideways and a game handed to another tab count as a loss too.
  void watchPage(Scene& scene) {
    watched = &scene;
    web::watchPage([this](bool playable) {
      events.apply(*watched, WindowEvent{playable ? WindowEvent::Kind::FocusGained
                                                  : WindowEvent::Kind::FocusLost,
                                         0, 0});
    });
  }
  void unwatchPage() {
    if (!watched) return;
    web::watchPage(nullptr);
    watched = nullptr;
  }
  Scene* watched = nullptr;
#else
  void watchPage(Scene&) {}
  void unwatchPage() {}
#endif

  void drawFrame(Scene& scene) {
    Uint64 start = SDL_GetPerformanceCounter();
    renderer->draw(scene);
    if (options.stats)
      options.stats->addDrawing(double(SDL_GetPerformanceCounter() - start) /
                                double(SDL_GetPerformanceFrequency()));
    // Read back before presenting: afterwards the back buffer is undefined.
    if (shotDue && !renderer->savePng(options.screenshotPath)) shotFailed = true;
    shotDue = false;
  }
};

SdlBackend::SdlBackend() : impl_(std::make_unique<Impl>()) {}

SdlBackend::~SdlBackend() = default;

void SdlBackend::open(Scene& scene, const RunOptions& options) {
  open(options);
  attach(scene);
}

void SdlBackend::open(const RunOptions& options) {
  close();
  impl_ = std::make_unique<Impl>();
  impl_->options = options;
  impl_->events.toggleFullscreen = [impl = impl_.get()] { impl->toggleFullscreen(); };
  impl_->loop.startRun(options);
  impl_->font = std::make_unique<Font>(options.fontPath);
  impl_->font->installAsMeasure();
  try {
    impl_->openWindow();
  } catch (...) {
    impl_->close();
    throw;
  }
  impl_->renderer = std::make_unique<Renderer>(impl_->sdl, impl_->font.get());
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(impl_->sdl, &info) == 0) {
    const std::string name = std::string(info.name) + " (" + impl_->choice.reason + ")";
    Log::info("window open, renderer " + name);
    if (options.stats) options.stats->setRenderer(name);
  }
}

void SdlBackend::attach(Scene& scene) {
  impl_->fitLogicalSize(scene);
  impl_->watchPage(scene);
}

int SdlBackend::exitCode() const {
  return impl_->shotFailed || impl_->loop.missedScreenshot() ? 1 : 0;
}

bool SdlBackend::step(Scene& scene) {
  return impl_->step(scene);
}

void SdlBackend::close() {
  impl_->close();
}

void SdlBackend::pumpEvents(Scene& scene) {
  impl_->startPads(true);
  impl_->pumpEvents(scene);
}

bool SdlBackend::fullscreen() const {
  return impl_->window && (SDL_GetWindowFlags(impl_->window) & SDL_WINDOW_FULLSCREEN);
}

bool SdlBackend::isOpen() const {
  return impl_->sdl != nullptr;
}

int SdlBackend::run(Scene& scene, const RunOptions& options) {
  open(scene, options);
  auto code = std::make_shared<int>(0);
  loop(scene, [code](int c) { *code = c; });
  return *code;
}

void SdlBackend::loop(Scene& scene, std::function<void(int exitCode)> done) {
  runMainLoop([this, &scene] { return step(scene); },
              [this, done = std::move(done)] {
                close();
                done(exitCode());
              });
}

Image SdlBackend::capture(Scene& scene) {
  if (!impl_->renderer) return {};
  impl_->fitLogicalSize(scene);
  impl_->renderer->draw(scene);
  return impl_->renderer->readPixels();
}

std::string SdlBackend::rendererName() const {
  SDL_RendererInfo info;
  if (!impl_->sdl || SDL_GetRendererInfo(impl_->sdl, &info) != 0) return "";
  return info.name;
}

bool SdlBackend::focused() const {
  return impl_->loop.focus().focused();
}

int64_t SdlBackend::framesRun() const {
  return impl_->loop.framesRun();
}

bool showStartError(const std::string& message) {
  // Without a display, or on a driver that shows nothing, the box would fail or wait for a
  // click nobody can give.
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (driver && (std::string(driver) == "dummy" || std::string(driver) == "offscreen"))
    return false;
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (!(x11 && *x11) && !(wayland && *wayland)) return false;
  if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Nimbrel cannot start", message.c_str(),
                               nullptr) == 0)
    return true;
  Log::debug(std::string("no message box: ") + SDL_GetError());
  return false;
}

}  // namespace nimbrel::platform
