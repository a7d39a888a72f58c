// One software-rendered 540 x 960 frame of 1,000 sprites through the engine, next to the same
// sprites copied by bare SDL_RenderCopy; and the start-up of the whole program.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/camera.h"
#include "platform/font.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/software_canvas.h"
#include "platform/sprite_renderer.h"

namespace nimbrel {
namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 960;
constexpr int kSprites = 1000;

platform::Image ball() {
  platform::Image img(32, 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      float dx = float(x) - 15.5f, dy = float(y) - 15.5f;
      if (dx * dx + dy * dy < 225.0f) img.at(x, y) = 0xff40c0ffu;
    }
  return img;
}

// The same 1,000 places, as world positions for the scene and as pixel rectangles.
std::vector<platform::Vec2> places() {
  platform::Random r(5);
  std::vector<platform::Vec2> out;
  for (int i = 0; i < kSprites; ++i) out.push_back({r.range(16.0f, 524.0f), r.range(16.0f, 944.0f)});
  return out;
}

void BM_DrawSpritesThroughTheEngine(benchmark::State& state) {
  platform::Scene scene(platform::Services{});
  scene.setScreenSize(kWidth, kHeight);
  auto* camera = scene.createObject("Camera");
  camera->setPosition({0.0f, 0.0f, -10.0f});
  camera->addComponent<platform::Camera>()->orthographicSize = 5.0f;
  auto sprite = platform::Sprite::make("ball", ball(), 96.0f);
  for (platform::Vec2 p : places()) {
    auto* o = scene.createObject("Ball");
    o->setPosition(camera->getComponent<platform::Camera>()->screenToWorld({p.x, p.y, 10.0f}));
    o->addComponent<platform::SpriteRenderer>()->sprite = sprite;
  }
  platform::SoftwareCanvas canvas(kWidth, kHeight, nullptr);
  for (auto _ : state) canvas.drawScene(scene);
  state.SetItemsProcessed(state.iterations() * kSprites);
}

void BM_DrawSpritesBareSdl(benchmark::State& state) {
  platform::Image img = ball();
  std::vector<platform::Rect> rects;
  for (platform::Vec2 p : places()) rects.push_back({p.x - 16.0f, float(kHeight) - p.y - 16.0f, 32.0f, 32.0f});
  platform::SoftwareCanvas canvas(kWidth, kHeight, nullptr);
  for (auto _ : state) canvas.drawBare(img, rects);
  state.SetItemsProcessed(state.iterations() * kSprites);
}

// Launch to the first drawn frame of the real program, and its peak memory.
void BM_StartupToFirstDrawnFrame(benchmark::State& state) {
  std::string dir = std::filesystem::temp_directory_path() / "nimbrel-startup-bench";
  long peakKb = 0;
  for (auto _ : state) {
    std::filesystem::remove_all(dir);
    pid_t pid = fork();
    if (pid == 0) {
      std::string shot = dir + "/first.png";
      execl(NIMBREL_BINARY, NIMBREL_BINARY, "--headless", "--frames", "1", "--data-dir",
            dir.c_str(), "--screenshot", shot.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("the program failed");
    peakKb = std::max(peakKb, usage.ru_maxrss);
  }
  state.counters["peak_MB"] = double(peakKb) / 1024.0;
  std::filesystem::remove_all(dir);
}

BENCHMARK(BM_DrawSpritesThroughTheEngine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawSpritesBareSdl)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartupToFirstDrawnFrame)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
}  // namespace nimbrel
