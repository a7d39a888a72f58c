// Software-rendered 540 x 960 frames through the engine, each next to the same sprites copied
// by bare SDL (SDL_RenderCopyEx with its linear scaling); and the start-up of the whole program
// with and without its art cache.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "art/enemy_sheets.h"
#include "platform/base/random.h"
#include "platform/render/software_canvas.h"
#include "platform/render/sprite_renderer.h"
#include "platform/scene/camera.h"
#include "platform/scene/scene.h"

namespace nimbrel {
namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 960;
constexpr float kPpu = 96.0f;  // screen pixels per world unit: the camera shows 10 units

platform::Image ball() {
  platform::Image img(32, 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      float dx = float(x) - 15.5f, dy = float(y) - 15.5f;
      if (dx * dx + dy * dy < 225.0f) img.at(x, y) = 0xff40c0ffu;
    }
  return img;
}

// The sprites of one workload: a picture shown at a size, in many places and turns.
struct Workload {
  platform::Image image;
  float pixelsPerUnit;
  int count;
  bool turned;

  float screenSize() const { return float(image.width) / pixelsPerUnit * kPpu; }
  std::vector<platform::Vec2> places() const {
    platform::Random r(5);
    std::vector<platform::Vec2> out;
    for (int i = 0; i < count; ++i) out.push_back({r.range(40.0f, 500.0f), r.range(40.0f, 920.0f)});
    return out;
  }
  std::vector<float> angles() const {
    platform::Random r(9);
    std::vector<float> out;
    for (int i = 0; i < count; ++i) out.push_back(turned ? r.range(0.0f, 360.0f) : 0.0f);
    return out;
  }
};

Workload balls() {
  return {ball(), kPpu, 1000, false};
}

// As many enemies as the heaviest battle holds, each turned its own way.
Workload enemies() {
  return {*content::enemySheet(0)[3]->image(), content::kEnemyPixelsPerUnit, 150, true};
}

void throughTheEngine(benchmark::State& state, const Workload& w) {
  platform::Scene scene(platform::Services{});
  scene.setScreenSize(kWidth, kHeight);
  auto* camera = scene.createObject("Camera");
  camera->setPosition({0.0f, 0.0f, -10.0f});
  auto* cam = camera->addComponent<platform::Camera>();
  cam->orthographicSize = float(kHeight) / kPpu * 0.5f;
  auto sprite = platform::Sprite::make("picture", w.image, w.pixelsPerUnit);
  std::vector<float> angles = w.angles();
  std::vector<platform::Vec2> places = w.places();
  for (size_t i = 0; i < places.size(); ++i) {
    auto* o = scene.createObject("Sprite");
    o->setPosition(cam->screenToWorld({places[i].x, places[i].y, 10.0f}));
    o->setRotation(-angles[i]);  // the engine turns counter-clockwise, SDL clockwise
    o->addComponent<platform::SpriteRenderer>()->sprite = sprite;
  }
  platform::SoftwareCanvas canvas(kWidth, kHeight, nullptr);
  for (auto _ : state) canvas.drawScene(scene);
  state.SetItemsProcessed(state.iterations() * w.count);
}

void bareSdl(benchmark::State& state, const Workload& w) {
  float size = w.screenSize();
  std::vector<platform::Rect> rects;
  for (platform::Vec2 p : w.places())
    rects.push_back({p.x - size * 0.5f, float(kHeight) - p.y - size * 0.5f, size, size});
  std::vector<float> angles = w.angles();
  platform::SoftwareCanvas canvas(kWidth, kHeight, nullptr);
  for (auto _ : state) canvas.drawBare(w.image, rects, angles);
  state.SetItemsProcessed(state.iterations() * w.count);
}

void BM_DrawSpritesThroughTheEngine(benchmark::State& s) {
  throughTheEngine(s, balls());
}
void BM_DrawSpritesBareSdl(benchmark::State& s) {
  bareSdl(s, balls());
}
void BM_DrawTurnedEnemiesThroughTheEngine(benchmark::State& s) {
  throughTheEngine(s, enemies());
}
void BM_DrawTurnedEnemiesBareSdl(benchmark::State& s) {
  bareSdl(s, enemies());
}

std::string freshFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "nimbrel-bench-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) return {};
  return pattern;
}

struct Launch {
  double seconds = -1.0;  // from the fork to the program's "first frame drawn" line
  long peakKb = -1;       // of the whole run
};

// Runs the program to its first drawn frame (and on to its exit, which is not timed).
Launch firstFrame(const std::string& dir) {
  std::filesystem::remove_all(dir + "/data");
  int out[2];
  if (::pipe(out) != 0) return {};
  const auto forked = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    ::dup2(out[1], STDERR_FILENO);
    ::close(out[0]);
    ::close(out[1]);
    setenv("XDG_CACHE_HOME", (dir + "/cache").c_str(), 1);
    std::string data = dir + "/data";
    std::string shot = dir + "/first.png";
    execl(NIMBREL_BINARY, NIMBREL_BINARY, "--headless", "--frames", "1", "--data-dir", data.c_str(),
          "--screenshot", shot.c_str(), "--stats", static_cast<char*>(nullptr));
    _exit(127);
  }
  ::close(out[1]);
  Launch launch;
  std::string log;
  char buf[4096];
  for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) {
    log.append(buf, size_t(n));
    if (launch.seconds < 0.0 && log.find("first frame drawn") != std::string::npos)
      launch.seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - forked).count();
  }
  ::close(out[0]);
  int status = 0;
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  launch.peakKb = usage.ru_maxrss;
  return launch;
}

// Launch to the first drawn frame of the real program, and its peak memory: with the art
// cache the last start left (warm), or with none (cold, as on a fresh machine). The time ends
// when the frame is drawn, before the screenshot is saved and the program leaves.
void startup(benchmark::State& state, bool warm) {
  std::string dir = freshFolder();
  if (dir.empty()) return state.SkipWithError("no temporary folder");
  if (warm) firstFrame(dir);
  long peakKb = 0;
  for (auto _ : state) {
    if (!warm) std::filesystem::remove_all(dir + "/cache");
    Launch l = firstFrame(dir);
    if (l.seconds < 0.0 || l.peakKb < 0) {
      state.SkipWithError("the program failed or drew no frame");
      break;
    }
    state.SetIterationTime(l.seconds);
    peakKb = std::max(peakKb, l.peakKb);
  }
  state.counters["peak_MB"] = double(peakKb) / 1024.0;
  std::filesystem::remove_all(dir);
}

void BM_StartupToFirstDrawnFrameWarmCache(benchmark::State& s) {
  startup(s, true);
}
void BM_StartupToFirstDrawnFrameNoCache(benchmark::State& s) {
  startup(s, false);
}

BENCHMARK(BM_DrawSpritesThroughTheEngine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawSpritesBareSdl)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawTurnedEnemiesThroughTheEngine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawTurnedEnemiesBareSdl)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartupToFirstDrawnFrameWarmCache)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->UseManualTime();
BENCHMARK(BM_StartupToFirstDrawnFrameNoCache)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->UseManualTime();

}  // namespace
}  // namespace nimbrel
