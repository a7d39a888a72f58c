// A seeded autoplay of the real program is killed at each write it makes to its store, and every
// store left behind must be a state the game committed on purpose.
//
// The kill comes from a tracer that a seccomp filter wakes at each pwrite64: SIGKILL on entry to
// the Nth pwrite64 of the run, so the Nth write never happens and everything before it did. Each
// commit of the store is a few such writes (a frame header, then its page), so killing at every N
// stops the program between any two commits and inside each one. This needs nothing in the program
// itself: no hook, no environment variable, no preloaded library.
//
// The kills are split into pieces, run side by side as tests of their own. Each piece also kills
// at the write just before its first, so that together they compare every two neighbouring kills.

#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "economy/card.h"
#include "economy/card_settings.h"
#include "economy/earnings_card.h"
#include "economy/hero_card.h"
#include "economy/orb_card.h"
#include "platform/base/log.h"
#include "platform/store/data_folder.h"
#include "platform/store/save_copies.h"
#include "platform/store/sqlite_settings_store.h"
#include "support/kill_at_call.h"

extern char** environ;

namespace nimbrel {
namespace {

namespace fs = std::filesystem;

constexpr int kPieces = 8;
constexpr int kWorkers = 2;  // in each piece
constexpr int64_t kStartMoney = 2500;

fs::path freshFolder(const fs::path& parent, const std::string& name) {
  fs::path p = parent / name;
  fs::create_directories(p);
  return p;
}

/// The seeded autoplay on `folder`, killed at its `killAt`th pwrite64, or never for 0; its
/// standard output into `out` when given.
testing::TracedRun autoplay(const fs::path& folder, int killAt, const fs::path& out = {}) {
  // A sanitizer build's leak check cannot run in a traced process; the other tests run it.
  std::vector<std::string> env;
  std::string asan = "ASAN_OPTIONS=detect_leaks=0";
  for (char** v = environ; *v; ++v) {
    const std::string var = *v;
    if (var.rfind("ASAN_OPTIONS=", 0) == 0)
      asan = var + ":detect_leaks=0";
    else
      env.push_back(var);
  }
  env.push_back(asan);
  // Only the writes to the store's own files count: the copies kept beside it are written on a
  // thread of their own, and how its reads hold up checkpoints varies from run to run.
  const std::string save = fs::weakly_canonical(folder / platform::kSettingsFileName).string();
  return testing::runKilledAtCall({NIMBREL_BINARY, "--headless", "--autoplay", "--battles", "3",
                                   "--seed", "11", "--data-dir", folder.string()},
                                  env, SYS_pwrite64, killAt, out.string(), {save, save + "-wal"});
}

std::string readAll(const fs::path& file) {
  std::ifstream in(file);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int64_t summaryValue(const std::string& out, const std::string& name) {
  const size_t at = out.find(name + ":");
  return at == std::string::npos ? -1
                                 : std::strtoll(out.c_str() + at + name.size() + 1, nullptr, 10);
}

// "  money spent:      399 (1 upgrades)" -> 1.
int64_t upgradesBought(const std::string& out) {
  const size_t at = out.find('(', out.find("money spent:"));
  return at == std::string::npos ? -1 : std::strtoll(out.c_str() + at + 1, nullptr, 10);
}

/// Money a card's bought levels cost, from level 1 up to `level`.
int64_t spentOn(Card& card, int32_t level) {
  int64_t sum = 0;
  for (int32_t l = 1; l < level; ++l) {
    card.level = l;
    card.calcPrice();
    sum += card.price;
  }
  return sum;
}

/// What one left-over store holds, reduced to what must add up.
struct LeftState {
  bool sound = false;
  bool copiesSound = false;  // every copy kept beside it
  int64_t money = 0;
  int32_t orbLevel = 0, heroLevel = 0, earningsLevel = 0, orbSpeed = 0;
  int64_t suspended = 0;
  /// Every coin the run was ever paid: balance, what upgrades cost, what waits to be collected.
  int64_t paid = 0;
};

LeftState readLeft(const fs::path& folder) {
  LeftState s;
  const std::string file = (folder / platform::kSettingsFileName).string();
  s.sound = platform::SqliteSettingsStore::fileIsSound(file);
  const std::vector<std::string> copies = platform::SaveCopies(file).copies();
  s.copiesSound = std::all_of(copies.begin(), copies.end(), [&](const std::string& copy) {
    return platform::SaveCopies::isSound(copy, platform::SaveCopies::storeIdOf(file));
  });
  platform::SqliteSettingsStore store(file);
  s.money = store.getLong("Money", -1);
  s.orbLevel = store.getInt("OrbLevel");
  s.heroLevel = store.getInt("VantorLevel");
  s.earningsLevel = store.getInt("EarningsLevel");
  s.orbSpeed = store.getInt("OrbSpeed");
  s.suspended = store.getLong("SuspendedEarnings");
  OrbCard orb;
  HeroCard hero;
  EarningsCard earnings;
  s.paid = s.money + s.suspended + spentOn(orb, s.orbLevel) + spentOn(hero, s.heroLevel) +
           spentOn(earnings, s.earningsLevel);
  return s;
}

class KillAtEachWrite : public ::testing::TestWithParam<int> {};

TEST_P(KillAtEachWrite, EveryStoreLeftIsACommittedStateWithNoMoneySpentWithoutItsUpgrade) {
  std::string pattern = (fs::temp_directory_path() / "nimbrel-kill-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path root = pattern;
  // Removed however the test ends.
  const std::unique_ptr<const fs::path, void (*)(const fs::path*)> cleanup(
      &root, [](const fs::path* p) { fs::remove_all(*p); });
  platform::Log::setQuiet(true);

  // A player with some money saved, so that the run buys several upgrades.
  const fs::path seeded = freshFolder(root, "seeded");
  {
    platform::SqliteSettingsStore store((seeded / platform::kSettingsFileName).string());
    store.setInt("FirstLaunch", 1);
    for (const char* k : {"GameLevel", "Energy", "VantorLevel", "OrbLevel", "EarningsLevel"})
      store.setInt(k, std::string(k) == "Energy" ? 100 : 1);
    store.setLong("Money", kStartMoney);
    store.setLong("Vantor", 1);
    store.setLong("Orb", 5);
    store.setLong("Earnings", 18);
    store.setInt("VantorSpeed", 300);
    store.setInt("OrbSpeed", -500);
    store.save();
  }
  const auto copySeeded = [&](const std::string& name) {
    const fs::path f = freshFolder(root, name);
    fs::copy(seeded, f, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    return f;
  };

  const fs::path whole = copySeeded("whole");
  const testing::TracedRun reference = autoplay(whole, 0, root / "reference-out");
  const std::string out = readAll(root / "reference-out");
  ASSERT_TRUE(WIFEXITED(reference.status) && WEXITSTATUS(reference.status) == 0) << out;
  ASSERT_GE(upgradesBought(out), 3) << "the run must buy upgrades to be worth killing\n" << out;
  const int writes = reference.calls;
  ASSERT_GT(writes, 20);
  const LeftState end = readLeft(whole);
  EXPECT_EQ(end.paid, kStartMoney + summaryValue(out, "money earned"))
      << "the bookkeeping of this test matches the run's own\n"
      << out;

  const int piece = GetParam();
  const int first = std::max(1, writes * piece / kPieces);  // the previous piece's last
  const int last = writes * (piece + 1) / kPieces;
  std::vector<fs::path> folders(writes + 1);
  std::vector<int> statuses(writes + 1, -1);
  for (int n = first; n <= last; ++n) folders[n] = copySeeded("kill-" + std::to_string(n));
  std::atomic<int> next{first};
  std::vector<std::thread> workers;
  for (int w = 0; w < kWorkers; ++w)
    workers.emplace_back([&] {
      for (int n = next++; n <= last; n = next++) statuses[n] = autoplay(folders[n], n).status;
    });
  for (auto& t : workers) t.join();

  int64_t lastPaid = kStartMoney;
  for (int n = first; n <= last; ++n) {
    SCOPED_TRACE("killed at write " + std::to_string(n) + " of " + std::to_string(writes));
    EXPECT_FALSE(WIFEXITED(statuses[n]) && WEXITSTATUS(statuses[n]) == 0) << "it was not killed";
    const LeftState s = readLeft(folders[n]);
    EXPECT_TRUE(s.sound);
    EXPECT_TRUE(s.copiesSound);
    ASSERT_GE(s.money, 0);
    // Money only grows by rewards; a payment kept without its level would make it shrink.
    EXPECT_GE(s.paid, lastPaid) << "money " << s.money << ", levels " << s.heroLevel << "/"
                                << s.orbLevel << "/" << s.earningsLevel;
    EXPECT_LE(s.paid, end.paid);
    if (s.orbLevel <= 250) {
      EXPECT_EQ(s.orbSpeed, -500 - 36 * (s.orbLevel - 1)) << "the orb's speed follows its level";
    }
    lastPaid = std::max(lastPaid, s.paid);
  }
  if (last == writes) {
    EXPECT_EQ(lastPaid, end.paid);
  }
}

INSTANTIATE_TEST_SUITE_P(Pieces, KillAtEachWrite, ::testing::Range(0, kPieces),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "Writes" + std::to_string(info.param + 1) + "Of" +
                                  std::to_string(kPieces);
                         });

}  // namespace
}  // namespace nimbrel
