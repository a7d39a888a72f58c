// The real program started again and again on a save whose player left three hours ago, each
// start killed once it has come up and committed twice since, before it could say it was
// leaving.

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/base/clock.h"
#include "platform/base/log.h"
#include "platform/store/data_folder.h"
#include "platform/store/sqlite_settings_store.h"
#include "support/child_process.h"

namespace nimbrel {
namespace {

namespace fs = std::filesystem;

// Each start logs one activation as it comes up, in the same focus gain that credits the time
// away.
int activations(const fs::path& folder) {
  std::ifstream log(folder / "analytics.log");
  int n = 0;
  for (std::string line; std::getline(log, line);)
    if (line.find("app activation") != std::string::npos) ++n;
  return n;
}

// With --verbose the program logs each commit of its settings ("settings: writing" with the keys,
// then "settings: written"). The first commit that sets the absence point is the focus gain's,
// which credits the time away; the later ones keep it alive.
int absencePointCommits(const std::string& log) {
  int n = 0;
  for (size_t at = log.find("settings: writing"); at != std::string::npos;) {
    const size_t end = log.find('\n', at);
    if (end == std::string::npos) break;
    const size_t next = log.find("settings: writing", end);
    const size_t written = log.find("settings: written", end);
    if (log.substr(at, end - at).find("LastSessionTime=") != std::string::npos && written < next &&
        written != std::string::npos)
      ++n;
    at = next;
  }
  return n;
}

TEST(RestartLoop, StartsKilledOnceUpPayAThreeHourAbsenceOnce) {
  std::string pattern = (fs::temp_directory_path() / "nimbrel-restart-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path folder = pattern;
  // Removed however the test ends.
  const std::unique_ptr<const fs::path, void (*)(const fs::path*)> cleanup(
      &folder, [](const fs::path* p) { fs::remove_all(*p); });
  const std::string file = (folder / platform::kSettingsFileName).string();
  platform::Log::setQuiet(true);
  platform::SystemClock clock;
  {
    platform::SqliteSettingsStore store(file);
    store.setInt("FirstLaunch", 1);
    store.setLong("Earnings", 18);
    store.setString("LastSessionTime",
                    platform::Clock::formatIso8601(clock.nowUtcSeconds() - 3 * 3600));
    store.save();
  }
  const int64_t oneCredit = 180 * 18;

  for (int start = 1; start <= 5; ++start) {
    SCOPED_TRACE("start " + std::to_string(start));
    testing::ChildProcess game(
        {NIMBREL_BINARY, "--headless", "--verbose", "--data-dir", folder.string()});
    ASSERT_GT(game.pid(), 0);
    // The credit, then a commit after it, so that a start which paid again later would show.
    ASSERT_TRUE(game.waitForOutput([](const std::string& log) {
      return absencePointCommits(log) >= 2;
    })) << game.output();
    ASSERT_EQ(activations(folder), start) << "start " << start << " never came up";
    ::kill(game.pid(), SIGKILL);
    const testing::ProcessResult ended = game.wait();
    ASSERT_EQ(ended.signal, SIGKILL) << "it ran to its end instead\n" << ended.output;

    platform::SqliteSettingsStore store(file);
    EXPECT_EQ(store.getLong("SuspendedEarnings", -1), oneCredit);
    const auto point = platform::Clock::parseIso8601(store.getString("LastSessionTime"));
    ASSERT_TRUE(point.has_value());
    EXPECT_LT(clock.nowUtcSeconds() - double(*point), 60.0) << "the absence was used up";
  }
}

}  // namespace
}  // namespace nimbrel
