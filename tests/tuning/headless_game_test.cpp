/*
 * Plays battles through HeadlessGame and checks that a change made in the afterStart hook still
 * holds during them, and that a time limit ends the play with false.
 */
#include "tuning/headless_game.h"

#include <gtest/gtest.h>

#include "economy/card.h"
#include "economy/orb_card.h"

namespace nimbrel {
namespace {

Card* orbCard() {
  // An entry may give null, so it is tested before the cast.
  for (auto& ref : Card::cards)
    if (Card* c = ref.get(); c && dynamic_cast<OrbCard*>(c)) return c;
  return nullptr;
}

TEST(HeadlessGame, PlaysItsBattlesWithWhatTheStartHookChanged) {
  HeadlessGame game(4);
  game.afterStart = [] {
    if (Card* orb = orbCard()) {
      orb->priceCoeff = 1.3;
      orb->loadPrice();
    }
  };
  int battles = 0;
  double coeffSeen = 0.0;
  EXPECT_TRUE(game.play(2, [&](const BattleRecord&) {
    ++battles;
    // Without an orb card coeffSeen stays 0 and the check below fails.
    if (Card* orb = orbCard()) coeffSeen = orb->priceCoeff;
  }));
  EXPECT_EQ(battles, 2);
  EXPECT_DOUBLE_EQ(coeffSeen, 1.3);
}

TEST(HeadlessGame, ABattleThatRunsPastItsTimeEndsThePlayEarly) {
  HeadlessGame game(4);
  int battles = 0;
  // No battle is over in five simulated seconds.
  EXPECT_FALSE(game.play(
      3, [&](const BattleRecord&) { ++battles; }, 5.0));
  EXPECT_EQ(battles, 0);
  // The unfinished battle never reaches the callback, but its time can still be read.
  EXPECT_GT(game.secondsInBattle(), 5.0);
}

}  // namespace
}  // namespace nimbrel
