/*
 * Steps a scene by a fixed time without waiting between frames. Both run and step send sceneFrame
 * through the same FrameLoop, so the frame count and focus carry over from one to the other.
 * Pictures go through offscreen(), which makes the SDL surface and renderers once and reuses them
 * until run is given a different size. The stop flag belongs to the whole process and is read
 * before each frame of a run.
 */
#include "platform/backend/headless_backend.h"

#include <SDL.h>

#include <chrono>
#include <csignal>
#include <stdexcept>

#include "platform/render/font.h"
#include "platform/render/renderer.h"

namespace nimbrel::platform {

namespace {

volatile std::sig_atomic_t stopRequested = 0;

// Only sets a flag, as little else is allowed inside a signal handler; the loop acts on it between
// frames.
extern "C" void onStopSignal(int) {
  stopRequested = 1;
}

// Installs the stop handlers for the life of a run and puts the old ones back after.
class StopSignals {
 public:
  StopSignals() {
    // Forgets a stop left over from an earlier run, which would otherwise end this one after a
    // single frame.
    stopRequested = 0;
    oldInt_ = std::signal(SIGINT, onStopSignal);
    oldTerm_ = std::signal(SIGTERM, onStopSignal);
  }
  ~StopSignals() {
    std::signal(SIGINT, oldInt_);
    std::signal(SIGTERM, oldTerm_);
  }
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

 private:
  void (*oldInt_)(int);
  void (*oldTerm_)(int);
};

}  // namespace

struct HeadlessBackend::Offscreen {
  SDL_Surface* surface = nullptr;
  SDL_Renderer* sdl = nullptr;
  std::unique_ptr<Renderer> renderer;

  Offscreen(int w, int h, const Font* font) {
    surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (surface) sdl = SDL_CreateSoftwareRenderer(surface);
    if (!sdl) {
      // The message is copied before further SDL calls can replace it. The surface is freed here
      // because a constructor that throws never reaches its destructor.
      std::string why = SDL_GetError();
      SDL_FreeSurface(surface);
      throw std::runtime_error("cannot make an offscreen renderer: " + why);
    }
    renderer = std::make_unique<Renderer>(sdl, font, surface);
  }
  ~Offscreen() {
    // Released in reverse order of creation: the Renderer was built on the SDL renderer, which in
    // turn draws into the surface.
    renderer.reset();
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
  }
  Offscreen(const Offscreen&) = delete;
  Offscreen& operator=(const Offscreen&) = delete;
};

// The font path is read from options_, which is declared before font_ and so already holds the
// moved options.
HeadlessBackend::HeadlessBackend(RunOptions options)
    : options_(std::move(options)), font_(std::make_unique<Font>(options_.fontPath)) {
  font_->installAsMeasure();
}

HeadlessBackend::~HeadlessBackend() = default;

void HeadlessBackend::requestStop() {
  stopRequested = 1;
}

void HeadlessBackend::applyScreenSize(Scene& scene) const {
  scene.setScreenSize(kLogicalWidth, logicalHeight(options_.width, options_.height));
}

void HeadlessBackend::sceneFrame(Scene& scene) {
  applyScreenSize(scene);
  scene.frame(options_.frameTime);
}

void HeadlessBackend::step(Scene& scene, int n) {
  for (int i = 0; i < n; ++i) loop_.frame(scene, [&](bool) { sceneFrame(scene); });
}

void HeadlessBackend::setFocus(Scene& scene, bool focused) {
  loop_.focus().report(scene, focused);
}

HeadlessBackend::Offscreen& HeadlessBackend::offscreen(Scene& scene) {
  if (!offscreen_) {
    offscreen_ = std::make_unique<Offscreen>(options_.width, options_.height, font_.get());
  }
  // The scene's size has to be set first, because the logical size on the next line is read back
  // from it.
  applyScreenSize(scene);
  SDL_RenderSetLogicalSize(offscreen_->sdl, scene.screenWidth(), scene.screenHeight());
  return *offscreen_;
}

const Renderer* HeadlessBackend::renderer() const {
  return offscreen_ ? offscreen_->renderer.get() : nullptr;
}

Image HeadlessBackend::capture(Scene& scene) {
  Offscreen& o = offscreen(scene);
  o.renderer->draw(scene);
  return o.renderer->readPixels();
}

bool HeadlessBackend::screenshot(Scene& scene, const std::string& path) {
  Offscreen& o = offscreen(scene);
  auto start = std::chrono::steady_clock::now();
  o.renderer->draw(scene);
  // The clock is read before savePng runs, so writing the file does not count as drawing.
  if (options_.stats) {
    options_.stats->setRenderer("software (offscreen)");
    options_.stats->addDrawing(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return o.renderer->savePng(path);
}

int HeadlessBackend::run(Scene& scene, const RunOptions& options) {
  // Compared before options_ is overwritten; a new size drops the old surface, and the next
  // picture makes another.
  bool resized = options.width != options_.width || options.height != options_.height;
  options_ = options;
  if (resized) offscreen_.reset();
  StopSignals signals;
  loop_.startRun(options_);
  bool shotFailed = false;
  auto frame = [&](bool shot) {
    sceneFrame(scene);
    // A failed save does not end the run; it is remembered for the exit code.
    if (shot && !screenshot(scene, options_.screenshotPath)) shotFailed = true;
  };
  // The condition does the work: a stop seen here still runs one last frame before runFrame
  // returns false.
  while (loop_.runFrame(scene, stopRequested != 0, frame)) {
  }
  return shotFailed || loop_.missedScreenshot() ? 1 : 0;
}

}  // namespace nimbrel::platform
