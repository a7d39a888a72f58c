/*
 * Checks at which levels the rate-us offer appears over the hub and where its Rate button leads.
 * For each level the game is launched once and then two battles are left through the pause
 * overlay, so the offer is counted on three arrivals at the hub.
 */
#include "flow/rate_us_controller.h"

#include <gtest/gtest.h>

#include <string>

#include "economy/data.h"
#include "flow/app.h"
#include "flow/pause_controller.h"
#include "flow_world.h"

namespace nimbrel {
namespace {

using testing::countOf;
using testing::GameWorld;
using testing::launchAt;
using testing::tapOn;

struct RateCase {
  int level;
  bool offered;
};

class RateUsOffer : public ::testing::TestWithParam<RateCase> {};

TEST_P(RateUsOffer, ComesEachTimeTheHubBecomesActiveOnItsLevels) {
  GameWorld w;
  launchAt(w, GetParam().level);
  w.frames(1);
  const int expected = GetParam().offered ? 1 : 0;
  EXPECT_EQ(countOf<RateUsController>(w), expected) << "at start-up";

  w.waitForInput();
  if (GetParam().offered) tapOn<RateUsController>(w, "Later");
  w.frames(1);
  ASSERT_EQ(countOf<RateUsController>(w), 0);

  // A battle left through the pause overlay keeps the level.
  for (int battle = 0; battle < 2; ++battle) {
    App::I->onPlayClick();
    w.seconds(1.2f);
    w.tap(*w.roots.footer[0]);
    tapOn<PauseController>(w, "Hub");
    w.seconds(0.8f);
    ASSERT_TRUE(w.roots.mainCanvas->activeSelf());
    EXPECT_EQ(countOf<RateUsController>(w), expected) << "after battle " << battle;
    // Later must not silence the offer, so it is the answer before each repeat; Rate comes last,
    // where no further arrival is checked.
    if (GetParam().offered) tapOn<RateUsController>(w, battle == 0 ? "Later" : "Rate");
    w.frames(1);
  }
  // An unchanged level shows that the repeats came from returning to the hub, not from reaching a
  // new level.
  EXPECT_EQ(Data::gameLevel, GetParam().level);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, RateUsOffer,
    ::testing::Values(RateCase{3, false}, RateCase{4, true}, RateCase{5, false}, RateCase{8, true},
                      RateCase{49, false}, RateCase{50, true}, RateCase{51, false}),
    [](const auto& info) { return "Level" + std::to_string(info.param.level); });

TEST(RateUsController, RateOpensTheStorePageAndCloses) {
  GameWorld w;
  launchAt(w, 4);
  w.waitForInput();
  tapOn<RateUsController>(w, "Rate");
  ASSERT_EQ(w.urls.opened.size(), 1u);
  // rfind with position 0 can match only at the start, so a result of 0 means the link begins with
  // this text.
  EXPECT_EQ(w.urls.opened[0].rfind("market://details?id=", 0), 0u);
  EXPECT_GT(w.urls.opened[0].size(), std::string("market://details?id=").size());
  w.frames(1);
  EXPECT_EQ(countOf<RateUsController>(w), 0);
}

}  // namespace
}  // namespace nimbrel
