/*
 * Runs the built game binary as a child process in autoplay mode and checks that what it prints
 * agrees with what it leaves on disk. Each test gives the run an empty folder, turns the printed
 * summary into a map of numbers, and then opens the settings store in that folder to compare. One
 * test repeats the run with the same seed, the other adds up the rows of the battle log. The store
 * is opened only after the run, because runAutoplay returns once the child has ended.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/store/data_folder.h"
#include "platform/store/sqlite_settings_store.h"

namespace nimbrel {
namespace {

namespace fs = std::filesystem;

struct ProgramRun {
  // Stays -1 when the process cannot be started, so the tests' check for 0 fails then too.
  int exitCode = -1;
  std::string out;
};

// A fresh, empty folder of its own for one run's saves.
fs::path freshFolder() {
  std::string pattern = (fs::temp_directory_path() / "nimbrel-e2e-XXXXXX").string();
  // mkdtemp writes the name it chose over the X's, so it needs the string's own writable buffer.
  // On failure the path is empty, which the callers assert against.
  char* made = mkdtemp(pattern.data());
  return made ? fs::path(made) : fs::path();
}

// The command goes through a shell: the quotes hold paths with spaces together, while `more` is
// pasted in as it is, so a caller quotes its own paths. Only standard output is kept.
ProgramRun runAutoplay(const fs::path& dataDir, const std::string& more = "") {
  const std::string cmd = std::string("'") + NIMBREL_BINARY +
                          "' --autoplay --headless --battles 5 --seed 1 --data-dir '" +
                          dataDir.string() + "' " + more + " 2>/dev/null";
  ProgramRun r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[512];
  while (size_t n = fread(buf, 1, sizeof buf, p)) r.out.append(buf, n);
  // pclose waits for the child and gives a wait status, from which the exit code must be unpacked.
  int status = pclose(p);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// "  money earned:     1171" -> {"money earned", "1171"}; the first number of each line.
std::map<std::string, int64_t> parseSummary(const std::string& text) {
  std::map<std::string, int64_t> values;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string key = line.substr(0, colon);
    key.erase(0, key.find_first_not_of(' '));
    // strtoll skips the padding and stops at the first character that is no digit, so "42%" gives
    // 42 and text without a number gives 0. A repeated key keeps its last value.
    values[key] = std::strtoll(line.c_str() + colon + 1, nullptr, 10);
  }
  return values;
}

// Everything but the line of measured real time, which differs from run to run.
std::string withoutRealTime(const std::string& text) {
  std::istringstream lines(text);
  std::string line, out;
  while (std::getline(lines, line))
    if (line.find("real time:") == std::string::npos) out += line + "\n";
  return out;
}

TEST(AutoplayEndToEnd, FiveBattlesSaveTheSummarysLevelAndMoneyAndRepeatWithTheSeed) {
  const fs::path first = freshFolder();
  ASSERT_FALSE(first.empty());
  const ProgramRun run = runAutoplay(first);
  ASSERT_EQ(run.exitCode, 0) << run.out;
  ASSERT_NE(run.out.find("Autoplay summary"), std::string::npos) << run.out;
  auto s = parseSummary(run.out);
  // The [] lookups below would add a missing key as 0, so the lines that are compared with the
  // store must be there first.
  ASSERT_TRUE(s.count("level reached") && s.count("money earned") && s.count("money spent"))
      << run.out;
  EXPECT_EQ(s["battles won"] + s["battles lost"], 5) << run.out;
  EXPECT_EQ(s["level reached"], 1 + s["battles won"]) << "each win raises the level";
  EXPECT_GT(s["damage dealt"], 0) << run.out;
  EXPECT_GT(s["orb share"], 0) << run.out;

  {
    platform::SqliteSettingsStore store((first / platform::kSettingsFileName).string());
    ASSERT_TRUE(store.persistent());
    EXPECT_EQ(store.getInt("GameLevel"), s["level reached"]);
    // With 1171 earned and 900 spent, the store must hold 300 + 1171 - 900 = 571.
    EXPECT_EQ(store.getLong("Money"), 300 + s["money earned"] - s["money spent"]) << run.out;
  }

  // The first folder now holds a played save, so the repeat needs an empty one to start from the
  // same state.
  const fs::path second = freshFolder();
  ASSERT_FALSE(second.empty());
  const ProgramRun again = runAutoplay(second);
  ASSERT_EQ(again.exitCode, 0) << again.out;
  EXPECT_EQ(withoutRealTime(again.out), withoutRealTime(run.out));
  EXPECT_NE(withoutRealTime(run.out), run.out) << "the real-time line was there to leave out";

  fs::remove_all(first);
  fs::remove_all(second);
}

// Splits at every comma, with no regard for quotes. An empty last cell is dropped ("a,b," gives
// two cells), and a file that cannot be opened gives no rows.
std::vector<std::vector<std::string>> readCsv(const fs::path& file) {
  std::vector<std::vector<std::string>> rows;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> cells;
    std::istringstream cellsIn(line);
    std::string cell;
    while (std::getline(cellsIn, cell, ',')) cells.push_back(cell);
    rows.push_back(cells);
  }
  return rows;
}

TEST(AutoplayEndToEnd, TheBattleLogHasAHeaderAndARowPerBattleThatMatchTheSaves) {
  const fs::path dir = freshFolder();
  ASSERT_FALSE(dir.empty());
  const fs::path log = dir / "battles.csv";
  const ProgramRun run = runAutoplay(dir, "--battle-log '" + log.string() + "'");
  ASSERT_EQ(run.exitCode, 0) << run.out;
  auto summary = parseSummary(run.out);
  const auto rows = readCsv(log);
  ASSERT_EQ(rows.size(), 6u) << "a header and five battles";
  const std::vector<std::string> header = rows[0];
  ASSERT_EQ(header.size(), 12u);
  EXPECT_EQ(header[0], "level");
  EXPECT_EQ(header[1], "won");
  EXPECT_EQ(header[3], "money");
  EXPECT_EQ(header[11], "seconds");
  int64_t won = 0, orb = 0, earned = 0;
  for (size_t i = 1; i < rows.size(); ++i) {
    ASSERT_EQ(rows[i].size(), header.size()) << i;
    // Compared before this row's result is added: wins of 1, 0, 1 must stand beside levels 1, 2,
    // 2.
    EXPECT_EQ(std::stoll(rows[i][0]), 1 + won) << "row " << i << " is fought at the level reached";
    won += std::stoll(rows[i][1]);
    earned += std::stoll(rows[i][2]);
    orb += std::stoll(rows[i][7]) + std::stoll(rows[i][8]) + std::stoll(rows[i][9]);
  }
  EXPECT_EQ(won, summary["battles won"]);
  EXPECT_EQ(earned, summary["money earned"]);
  EXPECT_GT(orb, 0);
  platform::SqliteSettingsStore store((dir / platform::kSettingsFileName).string());
  EXPECT_EQ(std::stoll(rows.back()[3]), store.getLong("Money")) << "nothing bought after the last";
  fs::remove_all(dir);
}

}  // namespace
}  // namespace nimbrel
