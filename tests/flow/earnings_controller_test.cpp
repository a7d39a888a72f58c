/*
 * Checks the offer of earnings made to a player who returns to the hub: its amount, its
 * replacement by a newer one, and its payment. An offer comes about either by a simulated absence
 * or by a direct call to App::callEarnings, and a frame is stepped before it is looked up through
 * EarningsController::I. Payment is then checked in the balance in memory and, in two tests, in
 * the store, where the suspended sum must be emptied by the same save.
 */
#include "flow/earnings_controller.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "economy/data.h"
#include "economy/earnings.h"
#include "flow/app.h"
#include "flow_world.h"
#include "hero/collection_effect.h"
#include "platform/scene/ui.h"

namespace nimbrel {
namespace {

using testing::countOf;
using testing::GameWorld;

// The player leaves the game for a while and comes back to the hub.
void awayFor(GameWorld& w, double seconds) {
  // The clock jumps with no frame in between, so the game does not run during the absence. The
  // frame before the jump lets it take in the loss of focus.
  w.focus(false);
  w.frames(1);
  w.clock.advance(seconds);
  w.focus(true);
  w.frames(1);
}

TEST(EarningsController, ASecondOfferReplacesTheOpenOneWithTheNewerAmount) {
  GameWorld w;
  w.waitForInput();
  const int64_t perMinute = w.store.getLong("Earnings");
  ASSERT_GT(perMinute, 0);

  awayFor(w, 600.0);
  ASSERT_EQ(countOf<EarningsController>(w), 1);
  EXPECT_EQ(EarningsController::I->amount, 10 * perMinute);

  awayFor(w, 600.0);
  EXPECT_EQ(countOf<EarningsController>(w), 1) << "only the newest offer stays open";
  ASSERT_TRUE(EarningsController::I);
  // The first ten minutes were not collected, so they are carried into the new offer: at 18 a
  // minute it shows 180, then 360.
  EXPECT_EQ(EarningsController::I->amount, 20 * perMinute);
  EXPECT_EQ(EarningsController::I->earningsField->text, std::to_string(20 * perMinute));
}

TEST(EarningsController, CollectingTwiceAddsTwiceAndClearsTheSuspendedSum) {
  GameWorld w;
  w.waitForInput();
  // callEarnings is used without an absence, so the suspended sum is set by hand to give the
  // collection something to clear.
  Earnings::suspended(100);
  App::I->callEarnings(100);
  w.frames(1);
  EarningsController* e = EarningsController::I.get();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->earningsField->text, "100");
  const int64_t before = Data::money;
  const int coinsBefore = countOf<CollectionEffect>(w);
  const int saves = w.store.saveCount();

  e->onCollectX(2);
  EXPECT_EQ(w.store.saveCount(), saves + 1) << "paid and emptied together";
  const int coins = countOf<CollectionEffect>(w) - coinsBefore;
  EXPECT_GE(coins, 30);
  EXPECT_LE(coins, 39);
  EXPECT_EQ(Data::money, before + 200);
  EXPECT_EQ(w.store.getLong("Money"), before + 200);
  // The default of -1 tells a stored 0 from a key that was never written.
  EXPECT_EQ(w.store.getLong("SuspendedEarnings", -1), 0);
  EXPECT_EQ(Earnings::suspended(), 0);
  EXPECT_TRUE(testing::sounding(w, "EarningsCollection"));
  w.frames(1);
  EXPECT_EQ(countOf<EarningsController>(w), 0);
}

TEST(EarningsController, AHugeMultipliedOfferHoldsTheBalanceAtTheLargestAmount) {
  GameWorld w;
  w.waitForInput();
  // This is 2^62, the smallest amount whose double, 2^63, no longer fits: the largest int64_t is
  // 2^63 - 1.
  const int64_t huge = std::numeric_limits<int64_t>::max() / 2 + 1;
  App::I->callEarnings(huge);
  w.frames(1);
  EarningsController::I->onCollectX(2);
  EXPECT_EQ(Data::money, std::numeric_limits<int64_t>::max());
}

TEST(EarningsController, TheCollectControlPaysTheAmountOnce) {
  GameWorld w;
  w.waitForInput();
  Earnings::suspended(250);
  App::I->callEarnings(250);
  // Its controls wait a moment, so that a tap meant for what lay there is not taken.
  w.frames(1);
  // This tap comes too early and must leave the offer open; the 0.6 seconds below outlast the
  // wait.
  testing::tapOn<EarningsController>(w, "Collect");
  EXPECT_EQ(countOf<EarningsController>(w), 1);
  w.seconds(0.6f);
  const int64_t before = Data::money;
  const int saves = w.store.saveCount();
  testing::tapOn<EarningsController>(w, "Collect");
  EXPECT_EQ(Data::money, before + 250);
  EXPECT_EQ(w.store.getLong("SuspendedEarnings", -1), 0);
  // Paid and emptied in one commit: a crash in between would offer the sum again.
  EXPECT_EQ(w.store.saveCount(), saves + 1);
  EXPECT_TRUE(w.store.isCommitted("Money"));
  EXPECT_TRUE(w.store.isCommitted("SuspendedEarnings"));
  EXPECT_EQ(countOf<EarningsController>(w), 0);
}

TEST(EarningsController, TellsThatAwayTimeCountsUpToThreeHoursAndPaysNoMore) {
  GameWorld w;
  w.waitForInput();
  awayFor(w, 4 * 3600.0);
  ASSERT_TRUE(EarningsController::I);
  // Four hours are 240 minutes, of which only 180 are paid.
  EXPECT_EQ(EarningsController::I->amount, 180 * w.store.getLong("Earnings"));
  std::string all;
  // The texts are joined, so the sentence may stand in whichever label of the offer, but must be
  // whole within one.
  for (auto* t : EarningsController::I->gameObject().getComponentsInChildren<platform::UIText>())
    all += t->text + "\n";
  EXPECT_NE(all.find("up to 3 hours"), std::string::npos) << all;
}

}  // namespace
}  // namespace nimbrel
