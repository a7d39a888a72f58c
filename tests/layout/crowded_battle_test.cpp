// A battle that reads in a crowd: hit-point labels never run into each other, and the
// heads-up display stays on top of every enemy.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "combat/enemy.h"
#include "flow/flow_screens.h"
#include "flow/hit_point_labels.h"
#include "hero/vantor.h"
#include "platform/backend/backend.h"
#include "platform/render/renderer.h"
#include "platform/render/sprite_renderer.h"
#include "platform/scene/camera.h"
#include "platform/scene/ui.h"

namespace nimbrel {
namespace {

namespace fs = std::filesystem;
using Box = HitPointLabels::Box;
using testing::GameWorld;

TEST(HitPointLabelRule, WhereLabelsOverlapTheLowestShows) {
  const Box lowLeft{{0.0f, 0.0f}, {0.3f, 0.1f}};
  const struct {
    const char* what;
    std::vector<Box> boxes;
    std::vector<bool> shown;
  } rows[] = {
      {"apart", {lowLeft, {{1.0f, 0.0f}, {0.3f, 0.1f}}}, {true, true}},
      {"side by side, touching only", {lowLeft, {{0.6f, 0.0f}, {0.3f, 0.1f}}}, {true, true}},
      {"overlapping: the lower one", {{{0.1f, 0.15f}, {0.3f, 0.1f}}, lowLeft}, {false, true}},
      {"same height: the left one", {{{0.2f, 0.0f}, {0.3f, 0.1f}}, lowLeft}, {false, true}},
      // The middle one hides; the top one overlaps only the hidden one, so it shows.
      {"a chain",
       {lowLeft, {{0.0f, 0.15f}, {0.3f, 0.1f}}, {{0.0f, 0.3f}, {0.3f, 0.1f}}},
       {true, false, true}},
      {"none", {}, {}},
  };
  for (const auto& r : rows) EXPECT_EQ(HitPointLabels::shown(r.boxes), r.shown) << r.what;
}

std::vector<Enemy*> enemiesOnField(GameWorld& w) {
  return w.scene().findObjectsOfType<Enemy>();
}

TEST(CrowdedBattle, NoTwoHitPointLabelsDrawnOverlap) {
  GameWorld w(5, 540, 960);
  testing::crowdedBattle(w);
  int drawn = 0, held = 0;
  std::vector<Box> boxes;
  for (Enemy* e : enemiesOnField(w)) {
    platform::TextMesh* t = e->hpField.get();
    ASSERT_NE(t, nullptr);
    if (!t->enabled()) {
      ++held;
      continue;
    }
    ++drawn;
    const float line = t->characterSize * std::fabs(t->gameObject().lossyScale().y);
    const platform::Vec3 p = t->gameObject().position();
    boxes.push_back(
        {{p.x, p.y},
         {0.5f * HitPointLabels::GLYPH_WIDTH * line * float(t->text.size()), 0.5f * line}});
  }
  ASSERT_GE(drawn + held, 8) << "the battle must be crowded";
  for (size_t i = 0; i < boxes.size(); ++i)
    for (size_t j = i + 1; j < boxes.size(); ++j) {
      const bool overlap =
          std::fabs(boxes[i].centre.x - boxes[j].centre.x) < boxes[i].half.x + boxes[j].half.x &&
          std::fabs(boxes[i].centre.y - boxes[j].centre.y) < boxes[i].half.y + boxes[j].half.y;
      EXPECT_FALSE(overlap) << "labels " << i << " and " << j;
    }
}

// The inner part of an element's rectangle, clear of rounded ends and corners.
platform::Rect inner(platform::GameObject& element) {
  const platform::Rect r = element.getComponent<platform::RectTransform>()->rect();
  return {r.x + 0.1f * r.width, r.y + 0.25f * r.height, 0.8f * r.width, 0.5f * r.height};
}

// Pixels of the screen inside a canvas rectangle (540 x 960: one canvas unit is half a pixel).
std::vector<uint32_t> pixelsOf(const platform::Image& shot, const platform::Rect& r) {
  const float k = 540.0f / 1080.0f;
  std::vector<uint32_t> out;
  for (int y = int(r.y * k); y < int((r.y + r.height) * k); ++y)
    for (int x = int(r.x * k); x < int((r.x + r.width) * k); ++x)
      out.push_back(shot.at(x, shot.height - 1 - y));
  return out;
}

int channelsApart(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  int differing = 0;
  for (size_t i = 0; i < a.size(); ++i)
    for (int c = 0; c < 3; ++c)
      if (std::abs(int((a[i] >> (8 * c)) & 0xFFu) - int((b[i] >> (8 * c)) & 0xFFu)) > 6) {
        ++differing;
        break;
      }
  return differing;
}

// Every enemy on the field moved under each element of the display in turn: the element's
// pixels stay as they were without it.
TEST(CrowdedBattle, TheHeadsUpDisplayIsDrawnOverEveryEnemy) {
  GameWorld w(5, 540, 960);
  testing::crowdedBattle(w);
  std::vector<Enemy*> enemies = enemiesOnField(w);
  ASSERT_FALSE(enemies.empty());
  platform::Camera* cam = platform::Camera::main();
  platform::GameObject* canvas = w.roots.gameCanvas;
  platform::GameObject* hp = canvas->find("HitPoints");
  ASSERT_NE(hp, nullptr);
  const struct {
    const char* name;
    platform::GameObject* element;
  } plates[] = {{"coin counter", canvas->find("MoneyPlate")},
                {"progress bar", canvas->find("Track")},
                {"health bar", hp->find("Back")}};
  for (const auto& plate : plates) {
    ASSERT_NE(plate.element, nullptr) << plate.name;
    const platform::Rect r = inner(*plate.element);
    for (Enemy* e : enemies) e->gameObject().setActive(false);
    const platform::Image without = w.backend().capture(w.scene());
    // Spread along the plate, every one of them over it.
    for (size_t i = 0; i < enemies.size(); ++i) {
      const float cx = (r.x + r.width * float(i % 5) / 4.0f) * 0.5f;
      const float cy = (r.y + r.height * 0.5f) * 0.5f;
      platform::Vec3 at = cam->screenToWorld({cx, cy, 10.0f});
      at.z = enemies[i]->gameObject().position().z;
      enemies[i]->gameObject().setActive(true);
      enemies[i]->gameObject().setPosition(at);
    }
    const platform::Image with = w.backend().capture(w.scene());
    EXPECT_EQ(channelsApart(pixelsOf(without, r), pixelsOf(with, r)), 0) << plate.name;
  }
}

}  // namespace
}  // namespace nimbrel
