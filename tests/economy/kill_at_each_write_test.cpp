// A seeded autoplay of the real program is killed at each write it makes to its store, and every
// store left behind must be a state the game committed on purpose.
//
// The kill comes from strace's syscall injection: SIGKILL on entry to the Nth pwrite64 of the
// run, so the Nth write never happens and everything before it did. Each commit of the store is
// a few such writes (a frame header, then its page), so killing at every N stops the program
// between any two commits and inside each one. This needs nothing in the program itself: no
// hook, no environment variable, no preloaded library.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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
#include "platform/store/sqlite_settings_store.h"

namespace nimbrel {
namespace {

namespace fs = std::filesystem;

constexpr int kWorkers = 4;
constexpr int64_t kStartMoney = 2500;

fs::path freshFolder(const fs::path& parent, const std::string& name) {
  fs::path p = parent / name;
  fs::create_directories(p);
  return p;
}

std::string findOnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    const size_t end = std::min(dirs.find(':', start), dirs.size());
    const fs::path candidate = fs::path(dirs.substr(start, end - start)) / program;
    if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
    start = end + 1;
  }
  return {};
}

struct ShellRun {
  int status = -1;
  std::string out;
};

ShellRun runShell(const std::string& command) {
  ShellRun r;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return r;
  char buf[512];
  while (size_t n = fread(buf, 1, sizeof buf, p)) r.out.append(buf, n);
  r.status = pclose(p);
  return r;
}

std::string quoted(const std::string& s) {
  return "'" + s + "'";
}

/// The autoplay on `folder`, under strace; killed at the `killAt`th pwrite64, or never for 0.
/// The traced calls are written to `trace` when it is given.
std::string autoplayCommand(const std::string& strace, const fs::path& folder, int killAt,
                            const fs::path& trace = {}) {
  // A sanitizer build's leak check cannot run in a traced process; the other tests run it.
  std::string cmd = "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" " +
                    quoted(strace) + " -f -qq -e trace=pwrite64 -o " +
                    (trace.empty() ? std::string("/dev/null") : quoted(trace.string()));
  if (killAt > 0) cmd += " -e inject=pwrite64:signal=SIGKILL:when=" + std::to_string(killAt);
  return cmd + " " + quoted(NIMBREL_BINARY) +
         " --headless --autoplay --battles 3 --seed 11 --data-dir " + quoted(folder.string()) +
         " 2>/dev/null";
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

int linesWith(const fs::path& file, const std::string& text) {
  std::ifstream in(file);
  int n = 0;
  for (std::string line; std::getline(in, line);) n += line.find(text) != std::string::npos;
  return n;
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

TEST(KillAtEachWrite, EveryStoreLeftIsACommittedStateWithNoMoneySpentWithoutItsUpgrade) {
  const std::string strace = findOnPath("strace");
  if (strace.empty()) GTEST_SKIP() << "strace is missing; tools/bootstrap.sh installs it";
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
  const ShellRun reference = runShell(autoplayCommand(strace, whole, 0, root / "trace"));
  ASSERT_TRUE(WIFEXITED(reference.status) && WEXITSTATUS(reference.status) == 0) << reference.out;
  ASSERT_GE(upgradesBought(reference.out), 3) << "the run must buy upgrades to be worth killing\n"
                                              << reference.out;
  const int writes = linesWith(root / "trace", "pwrite64");
  ASSERT_GT(writes, 20);
  const LeftState end = readLeft(whole);
  EXPECT_EQ(end.paid, kStartMoney + summaryValue(reference.out, "money earned"))
      << "the bookkeeping of this test matches the run's own\n"
      << reference.out;

  std::vector<fs::path> folders(writes + 1);
  std::vector<int> statuses(writes + 1, -1);
  for (int n = 1; n <= writes; ++n) folders[n] = copySeeded("kill-" + std::to_string(n));
  std::atomic<int> next{1};
  std::vector<std::thread> workers;
  for (int w = 0; w < kWorkers; ++w)
    workers.emplace_back([&] {
      for (int n = next++; n <= writes; n = next++)
        statuses[n] = runShell(autoplayCommand(strace, folders[n], n)).status;
    });
  for (auto& t : workers) t.join();

  int64_t lastPaid = kStartMoney;
  for (int n = 1; n <= writes; ++n) {
    SCOPED_TRACE("killed at write " + std::to_string(n) + " of " + std::to_string(writes));
    EXPECT_FALSE(WIFEXITED(statuses[n]) && WEXITSTATUS(statuses[n]) == 0) << "it was not killed";
    const LeftState s = readLeft(folders[n]);
    EXPECT_TRUE(s.sound);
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
  EXPECT_EQ(lastPaid, end.paid);
}

}  // namespace
}  // namespace nimbrel
