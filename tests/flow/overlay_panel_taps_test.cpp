/*
 * Verifies that tapping the bare face of an overlay panel neither closes it nor changes the game.
 * For each overlay screen the test brings the world there, finds the open root canvas and its
 * panel, and samples a grid for points where the raycast meets no button. It then taps those
 * points one after another and compares a snapshot of game and platform state with the one taken
 * before the first tap.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "economy/data.h"
#include "flow/flow_screens.h"
#include "flow/game_controller.h"
#include "platform/scene/time.h"
#include "platform/scene/ui.h"

namespace nimbrel {
namespace {

using platform::GameObject;
using testing::FlowScreen;
using testing::GameWorld;

// What a tap that does nothing leaves as it was.
struct Observed {
  int64_t money;
  int32_t energy;
  int32_t level;
  GameState state;
  float timeScale;
  int saves;
  size_t urls;
  // The defaulted comparison covers each field, so a field added here is checked once observe
  // fills it; describe needs the same addition for its failure text.
  bool operator==(const Observed&) const = default;
};

Observed observe(GameWorld& w) {
  return {Data::money,
          Data::energy,
          Data::gameLevel,
          GameController::state,
          platform::Time::timeScale(),
          w.store.saveCount(),
          w.urls.opened.size()};
}

std::string describe(const Observed& o) {
  std::ostringstream out;
  out << "money " << o.money << ", energy " << o.energy << ", level " << o.level << ", state "
      << int(o.state) << ", time scale " << o.timeScale << ", saves " << o.saves << ", urls "
      << o.urls;
  return out.str();
}

// Walks up the parents because a raycast may hit a label or icon inside a button. A null hit gives
// false, so a point where nothing is hit counts as empty.
bool isControl(const GameObject* o) {
  for (; o; o = o->parent())
    if (o->getComponent<platform::Button>()) return true;
  return false;
}

// Points on a grid over the panel, inset from its edge, that no control covers.
std::vector<platform::Vec2> emptyPointsOf(GameWorld& w, GameObject& panel) {
  auto* rt = panel.getComponent<platform::RectTransform>();
  auto* events = w.scene().findObjectOfType<platform::EventSystem>();
  std::vector<platform::Vec2> out;
  // Without these parts the list stays empty, and the caller's minimum of eight points turns that
  // into a failure.
  if (!rt || !events || !rt->canvas()) return out;
  const platform::Rect r = rt->rect();
  // Rects are in canvas units and taps in screen pixels. One factor from the widths serves both
  // axes: a 540 pixel screen over a reference width of 1080 gives 0.5.
  const float toScreen = float(w.scene().screenWidth()) / rt->canvas()->referenceWidth;
  constexpr int kSteps = 5;
  for (int i = 0; i < kSteps; ++i)
    for (int j = 0; j < kSteps; ++j) {
      // Five steps give the fractions 0.05, 0.275, 0.5, 0.725 and 0.95, so no point lies on the
      // panel's border.
      float fx = 0.05f + 0.9f * float(i) / float(kSteps - 1);
      float fy = 0.05f + 0.9f * float(j) / float(kSteps - 1);
      platform::Vec2 p{(r.x + r.width * fx) * toScreen, (r.y + r.height * fy) * toScreen};
      if (!isControl(events->raycast(p))) out.push_back(p);
    }
  return out;
}

// The open overlay: a root canvas of that name.
GameObject* overlayRoot(GameWorld& w, const std::string& name) {
  for (GameObject* root : w.scene().roots())
    if (root->name() == name && root->activeInHierarchy() && root->getComponent<platform::Canvas>())
      return root;
  return nullptr;
}

std::vector<FlowScreen> overlays() {
  std::vector<FlowScreen> out;
  for (const FlowScreen& s : testing::flowScreens())
    if (s.overlay) out.push_back(s);
  return out;
}

class OverlayPanel : public ::testing::TestWithParam<FlowScreen> {};

TEST_P(OverlayPanel, TapsOnItsFaceDoNothing) {
  GameWorld w(5);
  GetParam().reach(w);
  w.seconds(0.4f);  // every panel has settled and its controls are armed
  GameObject* root = overlayRoot(w, GetParam().overlay);
  ASSERT_NE(root, nullptr);
  GameObject* panel = root->find("Panel");
  // An overlay without a child named Panel is expected to have one named Screen.
  if (!panel) panel = root->find("Screen");
  ASSERT_NE(panel, nullptr);
  const std::vector<platform::Vec2> points = emptyPointsOf(w, *panel);
  // At least 8 of the 25 grid points must be free, or the taps below would prove little.
  ASSERT_GE(points.size(), 8u) << "much of a panel is its face";
  const Observed before = observe(w);
  for (platform::Vec2 p : points) {
    w.tapAt(p);
    ASSERT_NE(overlayRoot(w, GetParam().overlay), nullptr)
        << "closed by a tap at " << p.x << "," << p.y;
    // The comparison is with the state before the first tap, so small changes cannot build up
    // unnoticed, and stopping here names the point that caused one.
    ASSERT_EQ(observe(w), before) << describe(observe(w)) << " after a tap at " << p.x << "," << p.y
                                  << "; before: " << describe(before);
  }
}

INSTANTIATE_TEST_SUITE_P(Overlays, OverlayPanel, ::testing::ValuesIn(overlays()),
                         [](const auto& info) {
                           std::string n = info.param.name;
                           // Test names may hold only letters, digits and underscores, so the
                           // hyphens in screen names are replaced.
                           for (char& c : n)
                             if (c == '-') c = '_';
                           return n;
                         });

}  // namespace
}  // namespace nimbrel
