#include "autoplay/autoplayer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "economy/data.h"
#include "platform/scene/component.h"
#include "platform/scene/scene.h"
#include "support/game_world.h"

namespace nimbrel {
namespace {

using testing::GameWorld;

struct Session {
  AutoplaySummary summary;
  std::vector<BattleRecord> battles;
  int64_t money = 0;
  bool finished = false;
  int pointerPresses = 0;
  int keyActions = 0;
};

// Counts what reached the input queue: pointer presses and key or pad actions.
class InputCount : public platform::Component {
 public:
  void update() override {
    const platform::Input& in = scene().input();
    if (in.pointerDown()) ++session->pointerPresses;
    session->keyActions += int(in.actions().size());
  }
  Session* session = nullptr;
};

// The built-in player on the real scene until it has played its battles. A start level above
// 1 restarts the fresh save at that level with its first-launch cards: a stranded player.
Session autoplay(uint64_t seed, int64_t battles, int32_t startLevel = 1, bool keysOnly = false) {
  GameWorld w(seed);
  if (startLevel > 1) {
    w.store.setInt("GameLevel", startLevel);
    w.store.save();
    w.start();
  }
  Session s;
  auto* player = w.scene().createObject("Autoplayer")->addComponent<Autoplayer>();
  player->battles = battles;
  player->keysOnly = keysOnly;
  w.scene().createObject("InputCount")->addComponent<InputCount>()->session = &s;
  player->onBattle = [&s](const BattleRecord& r) { s.battles.push_back(r); };
  // Two battles' worth of energy refill in 240 s; a battle itself takes well under a minute.
  s.finished = w.until([&] { return player->finished(); }, 300.0f * float(battles));
  s.summary = player->summary();
  s.money = Data::money;
  return s;
}

int64_t orbPart(const DamageTally::Totals& d) {
  return d[size_t(DamageSource::OrbTouch)] + d[size_t(DamageSource::OrbContact)] +
         d[size_t(DamageSource::OrbParticles)];
}

struct Pinned {
  uint64_t seed;
  int32_t startLevel;
  int64_t battles;
  int64_t won;
  int64_t lost;
  int32_t level;
  int64_t money;
};

void PrintTo(const Pinned& p, std::ostream* os) {
  *os << "seed " << p.seed << " from level " << p.startLevel << ", " << p.battles << " battles";
}

// Any change to the scene's wiring, the player or the arithmetic moves one of these.
class AutoplayerPinned : public ::testing::TestWithParam<Pinned> {};

TEST_P(AutoplayerPinned, SeededRunEndsAsPinned) {
  const Pinned& p = GetParam();
  const Session s = autoplay(p.seed, p.battles, p.startLevel);
  ASSERT_TRUE(s.finished);
  EXPECT_EQ(s.summary.battlesWon, p.won);
  EXPECT_EQ(s.summary.battlesLost, p.lost);
  EXPECT_EQ(s.summary.levelReached, p.level);
  EXPECT_EQ(s.money, p.money);
}

INSTANTIATE_TEST_SUITE_P(
    Seeds, AutoplayerPinned,
    ::testing::Values(Pinned{1, 1, 3, 3, 0, 4, 1595}, Pinned{2, 1, 3, 3, 0, 4, 1622},
                      Pinned{3, 1, 8, 8, 0, 9, 1112}, Pinned{7, 1, 12, 12, 0, 13, 967},
                      Pinned{1, 40, 6, 6, 0, 46, 1868}, Pinned{2, 60, 6, 2, 4, 62, 2194},
                      Pinned{3, 80, 4, 0, 4, 80, 2155}),
    [](const ::testing::TestParamInfo<Pinned>& info) {
      return "Seed" + std::to_string(info.param.seed) + "From" +
             std::to_string(info.param.startLevel) + "Battles" + std::to_string(info.param.battles);
    });

TEST(Autoplayer, HundredBattlesFromAFreshSaveReachLevelFiftyWithTheOrbDoingMostOfIt) {
  const Session s = autoplay(1, 100);
  ASSERT_TRUE(s.finished);
  EXPECT_GE(s.summary.levelReached, 50);
  const int64_t total = s.summary.totalDamage();
  ASSERT_GT(total, 0);
  EXPECT_GT(s.summary.orbDamage(), 0);
  // A sweeping orb deals about 95 % of the damage; one resting on its target about half.
  EXPECT_GT(double(s.summary.orbDamage()) / double(total), 0.8);
}

// Twenty battles from a fresh save, each way: the keys alone win as many as the pointer, the
// keys' player never touches the pointer, and the orb it steers deals a real share.
// A signal or a closed window stops the player before its battles are done: the game hears
// a focus loss, and the summary must still tell where the run got to.
TEST(Autoplayer, AStoppedRunsSummaryTellsTheLevelAndTimeItGotTo) {
  GameWorld w(3);
  auto* player = w.scene().createObject("Autoplayer")->addComponent<Autoplayer>();
  player->battles = 1000;
  ASSERT_TRUE(w.until([&] { return player->summary().battlesWon >= 2; }, 600.0f));
  w.focus(false);
  const AutoplaySummary& s = player->summary();
  EXPECT_FALSE(player->finished());
  EXPECT_GE(Data::gameLevel, 3);
  EXPECT_EQ(s.levelReached, Data::gameLevel);
  EXPECT_GT(s.simulatedSeconds, 10.0);
  EXPECT_GT(s.gameSeconds, 10.0);
}

TEST(Autoplayer, WithKeysAloneItWinsAsOftenAsWithThePointer) {
  for (uint64_t seed : {1u, 2u}) {
    const Session pointer = autoplay(seed, 20);
    const Session keys = autoplay(seed, 20, 1, true);
    ASSERT_TRUE(pointer.finished);
    ASSERT_TRUE(keys.finished) << "seed " << seed;
    EXPECT_GE(keys.summary.battlesWon, pointer.summary.battlesWon) << "seed " << seed;
    EXPECT_GT(keys.summary.upgradesBought, 0) << "cards bought by focus and Enter";
    EXPECT_EQ(keys.pointerPresses, 0);
    EXPECT_GT(keys.keyActions, 100);
    EXPECT_EQ(pointer.keyActions, 0);
    EXPECT_GT(double(keys.summary.orbDamage()) / double(keys.summary.totalDamage()), 0.4);
  }
}

class AutoplayerRecords : public ::testing::TestWithParam<bool> {};

TEST_P(AutoplayerRecords, EachBattlesRecordAddsUpToTheSummary) {
  const Session s = autoplay(3, 8, 40, GetParam());
  ASSERT_TRUE(s.finished);
  ASSERT_EQ(int64_t(s.battles.size()), 8);
  DamageTally::Totals damage{};
  int64_t reward = 0, won = 0;
  int32_t level = 40;
  for (const BattleRecord& b : s.battles) {
    EXPECT_EQ(b.level, level) << "a win raises the next battle's level, a loss does not";
    level += b.won ? 1 : 0;
    won += b.won ? 1 : 0;
    reward += b.reward;
    for (size_t i = 0; i < damage.size(); ++i) damage[i] += b.damage[i];
    EXPECT_GT(orbPart(b.damage), 0) << "the orb took part in every battle";
    EXPECT_GT(b.seconds, 0.0);
  }
  EXPECT_EQ(won, s.summary.battlesWon);
  EXPECT_EQ(reward, s.summary.moneyEarned);
  EXPECT_EQ(damage, s.summary.damage);
  EXPECT_EQ(s.battles.back().money, s.money);
}

INSTANTIATE_TEST_SUITE_P(Players, AutoplayerRecords, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Keys" : "Pointer"; });

}  // namespace
}  // namespace nimbrel
