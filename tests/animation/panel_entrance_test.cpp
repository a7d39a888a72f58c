/*
 * Checks that a panel with a PanelEntrance slides up to the position it was laid out at, and that
 * a button inside it stays non-interactable until armSeconds have passed. Both tests build the
 * same small overlay and let the game world advance time.
 */
#include "animation/panel_entrance.h"

#include <gtest/gtest.h>

#include "platform/scene/game_object.h"
#include "platform/scene/ui.h"
#include "support/game_world.h"

namespace nimbrel {
namespace {

using testing::GameWorld;

struct Built {
  platform::RectTransform* panel;
  platform::Button* control;
};

// Builds the panel while it is inactive and activates it last, so that its position, its button
// and armSeconds are all in place when the entrance begins. The returned pointers belong to
// objects in the world's scene, so the world must outlive them.
Built panelWithAControl(GameWorld& w, float armSeconds) {
  platform::GameObject* canvas = w.scene().createObject("Overlay");
  canvas->addComponent<platform::Canvas>()->sortingOrder = 50;
  platform::GameObject* panel = w.scene().createObject("Panel", canvas);
  panel->setActive(false);
  auto* rt = panel->addComponent<platform::RectTransform>();
  rt->set({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 120.0f}, {600.0f, 400.0f});
  platform::GameObject* b = w.scene().createObject("Control", panel);
  b->addComponent<platform::RectTransform>();
  auto* button = b->addComponent<platform::Button>();
  panel->addComponent<layout::PanelEntrance>()->armSeconds = armSeconds;
  panel->setActive(true);
  return {rt, button};
}

// The panel rises from below into its place, overshoots a little and settles exactly there.
TEST(PanelEntrance, RisesIntoPlaceAndSettles) {
  GameWorld w;
  Built p = panelWithAControl(w, 0.0f);
  // No frame has run yet, so this checks the starting position set on activation.
  EXPECT_LT(p.panel->anchoredPosition.y, 0.0f) << "starts below";
  // Lower than any expected position, so the first frame replaces it.
  float highest = -1e9f;
  for (int i = 0; i < 30; ++i) {
    w.frames(1);
    highest = std::max(highest, p.panel->anchoredPosition.y);
  }
  EXPECT_GT(highest, 120.0f) << "lands rather than stops";
  EXPECT_FLOAT_EQ(p.panel->anchoredPosition.y, 120.0f);
  EXPECT_TRUE(p.control->interactable);
}

struct Arming {
  float armSeconds;
  float after;
  bool takesTaps;
};

class PanelEntranceArming : public ::testing::TestWithParam<Arming> {};

TEST_P(PanelEntranceArming, ControlsTakeTapsOnlyOnceArmed) {
  GameWorld w;
  Built p = panelWithAControl(w, GetParam().armSeconds);
  w.seconds(GetParam().after);
  EXPECT_EQ(p.control->interactable, GetParam().takesTaps);
}

// A delay of zero must arm at once, before time passes. For a delay of 0.5, the checks at 0.4 and
// 0.6 enclose the moment of arming without depending on the exact frame.
INSTANTIATE_TEST_SUITE_P(Times, PanelEntranceArming,
                         ::testing::Values(Arming{0.0f, 0.0f, true}, Arming{0.5f, 0.1f, false},
                                           Arming{0.5f, 0.4f, false}, Arming{0.5f, 0.6f, true}));

}  // namespace
}  // namespace nimbrel
