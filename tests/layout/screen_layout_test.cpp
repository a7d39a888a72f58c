#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "economy/card.h"
#include "economy/data.h"
#include "flow/flow_screens.h"
#include "platform/backend/backend.h"
#include "platform/render/renderer.h"
#include "platform/scene/ui.h"

namespace nimbrel {
namespace {

namespace fs = std::filesystem;
using platform::Image;
using testing::FlowScreen;
using testing::GameWorld;

struct WindowSize {
  int width;
  int height;
};

// A phone, a high-resolution phone, two landscape windows and a short window.
const WindowSize kSizes[] = {{540, 960}, {1080, 1920}, {1280, 720}, {1920, 1080}, {540, 700}};

// Kept pictures are this many times smaller each way: enough to see where things are.
constexpr int kShrink = 8;
// A pixel differs when a channel moves by more than this; a few may, from font hinting or
// a particle, but a control out of place moves far more.
constexpr int kPixelTolerance = 40;
constexpr double kMaxDifferingShare = 0.02;

Image shrink(const Image& img) {
  Image out(img.width / kShrink, img.height / kShrink);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) {
      uint32_t sum[3] = {0, 0, 0};
      for (int dy = 0; dy < kShrink; ++dy)
        for (int dx = 0; dx < kShrink; ++dx) {
          uint32_t p = img.at(x * kShrink + dx, y * kShrink + dy);
          for (int c = 0; c < 3; ++c) sum[c] += (p >> (16 - 8 * c)) & 0xFFu;
        }
      uint32_t n = kShrink * kShrink;
      out.at(x, y) = 0xFF000000u | (sum[0] / n) << 16 | (sum[1] / n) << 8 | (sum[2] / n);
    }
  return out;
}

// The share of the play field's pixels that differ: the sky beside a small field in a wide
// window must not water a fault in the field down.
double differingShare(const Image& a, const Image& b, WindowSize window) {
  const double lh = platform::logicalHeight(window.width, window.height);
  const double scale = std::min(window.width / 540.0, window.height / lh) / kShrink;
  const int w = int(540.0 * scale), h = int(lh * scale);
  const int x0 = (a.width - w) / 2, y0 = (a.height - h) / 2;
  int differing = 0;
  for (int y = std::max(0, y0); y < std::min(a.height, y0 + h); ++y)
    for (int x = std::max(0, x0); x < std::min(a.width, x0 + w); ++x)
      for (int c = 0; c < 3; ++c) {
        int pa = int((a.at(x, y) >> (8 * c)) & 0xFFu);
        int pb = int((b.at(x, y) >> (8 * c)) & 0xFFu);
        if (std::abs(pa - pb) > kPixelTolerance) {
          ++differing;
          break;
        }
      }
  return double(differing) / double(std::max(1, w * h));
}

// Every label drawn on an active canvas, line by line, must fit the width of its box.
std::string overflowingLabels(GameWorld& w) {
  std::ostringstream out;
  for (platform::UIText* t : w.scene().findObjectsOfType<platform::UIText>()) {
    auto* rt = t->getComponent<platform::RectTransform>();
    if (!rt || t->text.empty() || t->fitWidth) continue;
    const std::string whole = t->text;
    std::istringstream lines(whole);
    std::string line;
    while (std::getline(lines, line)) {
      t->text = line;
      const float need = t->preferredWidth();
      if (need > rt->rect().width + 2.0f)
        out << t->gameObject().name() << " \"" << line << "\" needs " << need << " of "
            << rt->rect().width << "\n";
    }
    t->text = whole;
  }
  return out.str();
}

struct Case {
  FlowScreen screen;
  WindowSize size;
  std::string name() const {
    std::string n = std::string(screen.name) + "-" + std::to_string(size.width) + "x" +
                    std::to_string(size.height);
    return n;
  }
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name();
}

// The looks a control takes under the keys' focus and the pointer, on the hub.
const std::vector<FlowScreen>& lookScreens() {
  static const std::vector<FlowScreen> screens = {
      {"hub-focus",
       [](GameWorld& w) {
         w.waitForInput();
         Data::money = 1000000;
         Card::refreshAll();
         auto* events = w.scene().findObjectOfType<platform::EventSystem>();
         for (int i = 0; i < 10; ++i) {
           platform::Button* f = events->focused();
           if (f && f->gameObject().name() == "OrbCard") break;
           w.scene().input().act(platform::InputAction::FocusNext);
           w.frames(1);
         }
         w.seconds(0.5f);
       }},
      {"hub-hover",
       [](GameWorld& w) {
         w.waitForInput();
         w.scene().input().setPointerHovers(true);
         w.scene().input().move(w.screenPointOf(w.roots.play->gameObject()));
         w.seconds(0.5f);
       }},
      {"hub-pressed",
       [](GameWorld& w) {
         w.waitForInput();
         w.scene().input().setPointerHovers(true);
         w.scene().input().press(w.screenPointOf(w.roots.play->gameObject()));
         w.seconds(0.5f);
       }},
  };
  return screens;
}

std::vector<Case> allCases() {
  std::vector<Case> out;
  for (const FlowScreen& s : testing::flowScreens())
    for (WindowSize size : kSizes) out.push_back({s, size});
  // A crowd on a phone and on a wide window: labels and the heads-up display must still read.
  const FlowScreen crowd{"battle-crowd", testing::crowdedBattle};
  for (WindowSize size : {WindowSize{540, 960}, WindowSize{1920, 1080}})
    out.push_back({crowd, size});
  for (const FlowScreen& s : lookScreens())
    for (WindowSize size : {WindowSize{540, 960}, WindowSize{1920, 1080}}) out.push_back({s, size});
  return out;
}

fs::path referenceFolder() {
  return fs::path(__FILE__).parent_path() / "reference";
}

class ScreenLayout : public ::testing::TestWithParam<Case> {};

// NIMBREL_UPDATE_REFERENCES=1 keeps what is drawn now as the reference: only after looking at
// every picture. NIMBREL_SHOTS_DIR=DIR also saves each screen at full size there.
TEST_P(ScreenLayout, LooksLikeItsReferenceAndNoLabelOverflows) {
  const Case& c = GetParam();
  GameWorld w(5, c.size.width, c.size.height);
  c.screen.reach(w);
  Image shot = w.backend().capture(w.scene());
  ASSERT_EQ(shot.width, c.size.width);
  ASSERT_EQ(shot.height, c.size.height);
  for (auto& p : shot.pixels) p |= 0xFF000000u;
  Image small = shrink(shot);
  if (const char* dir = std::getenv("NIMBREL_SHOTS_DIR"))
    platform::Renderer::savePng(shot, (fs::path(dir) / (c.name() + ".png")).string());
  const fs::path ref = referenceFolder() / (c.name() + ".png");
  if (std::getenv("NIMBREL_UPDATE_REFERENCES")) {
    ASSERT_TRUE(platform::Renderer::savePng(small, ref.string()));
  }
  Image kept = platform::Renderer::loadPng(ref.string());
  ASSERT_EQ(kept.width, small.width) << "no reference " << ref;
  ASSERT_EQ(kept.height, small.height);
  const double share = differingShare(small, kept, c.size);
  if (share > kMaxDifferingShare) {
    // A folder of this run's own, so that runs side by side keep their pictures apart.
    fs::path folder =
        fs::path(::testing::TempDir()) / ("nimbrel-screens-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    fs::path seen = folder / (c.name() + ".png");
    platform::Renderer::savePng(shot, seen.string());
    ADD_FAILURE() << share * 100.0 << "% of the play field differs from " << ref
                  << "; drawn now: " << seen;
  }
  EXPECT_EQ(overflowingLabels(w), "");
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenLayout, ::testing::ValuesIn(allCases()),
                         [](const auto& info) {
                           std::string n = info.param.name();
                           for (char& ch : n)
                             if (ch == '-') ch = '_';
                           return n;
                         });

}  // namespace
}  // namespace nimbrel
