/*
 * Draws simulation runs as two panels side by side. plot paints grid, axes and curves directly
 * into an Image, where y grows downward; save puts that image on a canvas, adds the text as labels
 * and takes a screenshot through a headless backend. The right panel's scale comes from
 * perLevelTop, computed once for the curves and again for the tick labels, so both must be given
 * the same series. A series' result must not be null, and its battlesAtLevel is read by level up
 * to levelReached.
 */
#include "tuning/simulation_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "economy/level.h"
#include "layout/ui_builder.h"
#include "platform/backend/headless_backend.h"
#include "platform/scene/scene.h"

namespace nimbrel {

using platform::Color;
using platform::Image;

namespace {

// Each panel's plot rectangle in pixels, from the top left of the picture.
struct Panel {
  int x, y, w, h;
};
constexpr Panel kLeft{90, 80, 560, 580};
constexpr Panel kRight{790, 80, 560, 580};
// Power of ten at the top of the left axis. It also serves as the number of grid rows and the last
// tick, so keep it a whole number.
constexpr double kMaxLogBattles = 5.0;  // 100,000 battles
constexpr int32_t kSmoothing = 10;      // levels averaged in battles per level

const Color kBackground = Color::rgba8(250, 250, 252);
const Color kAxis = Color::rgba8(60, 60, 70);
const Color kGrid = Color::rgba8(215, 215, 225);
const Color kText = Color::rgba8(30, 30, 40);

// Stamps a small square at evenly spaced points. The step count follows the longer axis, so
// neighbouring stamps are at most a pixel apart and leave no gaps; the added 1 keeps the division
// valid when both ends coincide. Integer halving makes thickness 1 one pixel wide, and both 2 and
// 3 three pixels wide.
void line(Image& img, double x0, double y0, double x1, double y1, const Color& c, int thick) {
  const int steps = int(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0))) + 1;
  for (int i = 0; i <= steps; ++i) {
    const double t = double(i) / steps;
    const int x = int(std::lround(x0 + (x1 - x0) * t));
    const int y = int(std::lround(y0 + (y1 - y0) * t));
    for (int dx = -thick / 2; dx <= thick / 2; ++dx)
      for (int dy = -thick / 2; dy <= thick / 2; ++dy) img.blend(x + dx, y + dy, c);
  }
}

// Level 1 falls on the panel's left edge and MAX_LEVEL on its right: x 90 and 650 in the left
// panel.
double xOf(const Panel& p, int32_t level) {
  return p.x + p.w * double(level - 1) / double(Level::MAX_LEVEL - 1);
}

void frame(Image& img, const Panel& p, int rows) {
  for (int i = 1; i < rows; ++i) {
    const double y = p.y + p.h * double(i) / rows;
    line(img, p.x, y, p.x + p.w, y, kGrid, 1);
  }
  for (int level = 100; level < Level::MAX_LEVEL; level += 100)
    line(img, xOf(p, level), p.y, xOf(p, level), p.y + p.h, kGrid, 1);
  // The axes come after the grid so that they cover the ends of its lines.
  line(img, p.x, p.y + p.h, p.x + p.w, p.y + p.h, kAxis, 2);
  line(img, p.x, p.y, p.x, p.y + p.h, kAxis, 2);
}

// Finds the highest smoothed value among the runs and rounds it up to a multiple of 5, which gives
// the five rows whole-number ticks: a peak of 12.3 becomes 15, labelled 0, 3, 6 and so on.
// Starting from 5 keeps the scale above zero when no run gets past level 10.
double perLevelTop(const std::vector<SimulationChart::Series>& series) {
  double top = 5.0;
  for (const auto& s : series) {
    const auto& b = s.result->battlesAtLevel;
    // The first average ends at level 11, so the lowest entry read is level 1.
    for (int32_t l = kSmoothing + 1; l <= s.result->levelReached; ++l)
      top = std::max(top, double(b[l] - b[l - kSmoothing]) / kSmoothing);
  }
  return std::ceil(top / 5.0) * 5.0;
}

void drawSeries(Image& img, const SimulationChart::Series& s, double top) {
  const auto& b = s.result->battlesAtLevel;
  double px = 0.0, py = 0.0, qx = 0.0, qy = 0.0;
  for (int32_t l = 2; l <= s.result->levelReached; ++l) {
    const double x = xOf(kLeft, l);
    // Counts below 1 are raised to 1, since the logarithm of 0 is not finite. 1,000 battles give 3
    // of 5 decades, so y = 80 + 580 * 0.4 = 312.
    const double y =
        kLeft.y + kLeft.h * (1.0 - std::log10(double(std::max<int64_t>(b[l], 1))) / kMaxLogBattles);
    // The first point has no predecessor, so it is just remembered; the right curve does the same
    // at level 11.
    if (l > 2) line(img, px, py, x, y, s.color, 3);
    px = x;
    py = y;
    if (l <= kSmoothing) continue;
    const double perLevel = double(b[l] - b[l - kSmoothing]) / kSmoothing;
    const double rx = xOf(kRight, l);
    const double ry = kRight.y + kRight.h * (1.0 - std::min(perLevel / top, 1.0));
    if (l > kSmoothing + 1) line(img, qx, qy, rx, ry, s.color, 3);
    qx = rx;
    qy = ry;
  }
}

// Text is placed in canvas units, which are pixels here, by the point its pivot sits on; the
// canvas's y grows upward.
void text(platform::GameObject* root, const std::string& s, float x, float y, float size,
          const Color& color = kText, float pivotX = 0.5f) {
  const layout::Place place{{0.0f, 0.0f},
                            {0.0f, 0.0f},
                            {pivotX, 0.5f},
                            {x, float(SimulationChart::HEIGHT) - y},
                            {600.0f, size * 1.4f}};
  const auto align =
      pivotX == 0.0f ? platform::UIText::Align::Left : platform::UIText::Align::Center;
  layout::label(root, "Label", place, s, size, color, align);
}

void labels(platform::GameObject* root, const std::vector<SimulationChart::Series>& series,
            double top) {
  text(root, "battles played (log scale)", kLeft.x + kLeft.w / 2.0f, 40.0f, 26.0f);
  text(root, "battles per level (" + std::to_string(kSmoothing) + "-level average)",
       kRight.x + kRight.w / 2.0f, 40.0f, 26.0f);
  for (const Panel& p : {kLeft, kRight}) {
    for (int level : {1, 250, 500, 750, 1000})
      text(root, std::to_string(level), float(xOf(p, level)), float(p.y + p.h + 22), 20.0f);
    text(root, "game level", p.x + p.w / 2.0f, float(p.y + p.h + 52), 22.0f);
  }
  // Here i is the exponent, so the ticks run from 1 at the bottom to 100,000 at the top.
  for (int i = 0; i <= int(kMaxLogBattles); ++i) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f", std::pow(10.0, i));
    text(root, buf, kLeft.x - 45.0f, float(kLeft.y + kLeft.h * (1.0 - i / kMaxLogBattles)), 20.0f);
  }
  for (int i = 0; i <= 5; ++i) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f", top * i / 5.0);
    text(root, buf, kRight.x - 40.0f, float(kRight.y + kRight.h * (1.0 - i / 5.0)), 20.0f);
  }
  // Legend rows go down in picture pixels, 30 apart, and are flipped to canvas y when placed.
  float y = float(kLeft.y + 20);
  for (const auto& s : series) {
    layout::label(root, "Legend",
                  layout::Place::at({0.0f, 0.0f}, kLeft.x + 170.0f,
                                    float(SimulationChart::HEIGHT) - y, 300.0f, 30.0f),
                  s.name, 22.0f, s.color, platform::UIText::Align::Left);
    y += 30.0f;
  }
}

}  // namespace

Image SimulationChart::plot(const std::vector<Series>& series) {
  Image img(WIDTH, HEIGHT, Image::pack(kBackground));
  frame(img, kLeft, int(kMaxLogBattles));
  frame(img, kRight, 5);
  const double top = perLevelTop(series);
  // One shared scale keeps the runs comparable, and drawing after the frames puts the curves over
  // the grid.
  for (const Series& s : series) drawSeries(img, s, top);
  return img;
}

bool SimulationChart::save(const std::string& path, const std::vector<Series>& series) {
  platform::Scene scene{platform::Services{}};
  platform::RunOptions options;
  options.width = WIDTH;
  options.height = HEIGHT;
  platform::HeadlessBackend backend(options);
  platform::GameObject* root = layout::canvas(scene, "Chart", 0);
  // Makes a canvas unit equal a pixel, which text() relies on to line labels up with the plot.
  root->getComponent<platform::Canvas>()->referenceWidth = float(WIDTH);
  layout::image(root, "Plot", layout::Place::fill(), platform::Sprite::make("chart", plot(series)));
  labels(root, series, perLevelTop(series));
  backend.step(scene, 1);
  return backend.screenshot(scene, path);
}

}  // namespace nimbrel
