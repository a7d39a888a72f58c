#include "app/command_line.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "app/program.h"

namespace nimbrel {
namespace {

namespace fs = std::filesystem;

struct BattleLogArgs {
  const char* name;
  std::vector<std::string> args;
  const char* log;    // the file the options hold, "" for none
  const char* error;  // a part of the message, "" for a good command line
};

void PrintTo(const BattleLogArgs& c, std::ostream* os) {
  *os << c.name;
}

class BattleLogOption : public ::testing::TestWithParam<BattleLogArgs> {};

TEST_P(BattleLogOption, IsReadOrRefused) {
  const BattleLogArgs& c = GetParam();
  const ParsedCommandLine parsed = parseCommandLine(c.args);
  if (*c.error) {
    EXPECT_NE(parsed.error.find(c.error), std::string::npos) << parsed.error;
    return;
  }
  EXPECT_EQ(parsed.error, "");
  EXPECT_EQ(parsed.options.battleLog.value_or(""), c.log);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BattleLogOption,
    ::testing::Values(
        BattleLogArgs{"WithAutoplay", {"--autoplay", "--battle-log", "b.csv"}, "b.csv", ""},
        BattleLogArgs{"BeforeAutoplay", {"--battle-log", "b.csv", "--autoplay"}, "b.csv", ""},
        BattleLogArgs{"LeftOut", {"--autoplay"}, "", ""},
        BattleLogArgs{"WithoutAutoplay", {"--battle-log", "b.csv"}, "", "needs --autoplay"},
        BattleLogArgs{"WithoutItsFile", {"--autoplay", "--battle-log"}, "", "needs a value"},
        BattleLogArgs{"EmptyFile", {"--autoplay", "--battle-log", ""}, "", "needs a file"}),
    [](const ::testing::TestParamInfo<BattleLogArgs>& info) {
      return std::string(info.param.name);
    });

TEST(BattleLogOption, IsInTheUsageText) {
  EXPECT_NE(usageText().find("--battle-log FILE"), std::string::npos);
}

// A log that cannot be written stops the program before it makes its save folder.
TEST(BattleLogOption, APathThatCannotBeWrittenFailsBeforeAnythingIsWritten) {
  std::string pattern = (fs::temp_directory_path() / "nimbrel-log-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path dir(pattern);
  const fs::path saves = dir / "saves";
  for (const fs::path& log : {dir / "missing" / "b.csv", dir}) {
    const int code = runProgram(
        {"--headless", "--autoplay", "--data-dir", saves.string(), "--battle-log", log.string()});
    EXPECT_EQ(code, 2) << log;
    EXPECT_FALSE(fs::exists(saves)) << log;
    EXPECT_FALSE(fs::exists(dir / "missing")) << log;
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace nimbrel

namespace nimbrel {
namespace {

TEST(StatsOption, IsReadAndInTheUsageText) {
  EXPECT_FALSE(parseCommandLine({"--headless"}).options.stats);
  EXPECT_TRUE(parseCommandLine({"--headless", "--stats"}).options.stats);
  EXPECT_NE(usageText().find("--stats"), std::string::npos);
}

// The program itself, as a player would run it: the summary comes at exit, on standard output.
TEST(StatsOption, ThePlayerSeesFrameTimesDrawingMemoryAndRendererAtExit) {
  std::string pattern = (fs::temp_directory_path() / "nimbrel-stats-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  fs::path dir = pattern;
  std::string command = std::string(NIMBREL_BINARY) + " --headless --frames 3 --stats --data-dir " +
                        (dir / "data").string() + " --screenshot " + (dir / "s.png").string() +
                        " 2>/dev/null";
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[256];
    while (fgets(buf, sizeof buf, p)) out += buf;
    EXPECT_EQ(pclose(p), 0);
  }
  fs::remove_all(dir);
  for (const char* line : {"frames: 3\n", "frame time: median ", "99th percentile ",
                           "drawing: ", "peak memory: ", "renderer: software (offscreen)\n"})
    EXPECT_NE(out.find(line), std::string::npos) << line << " in:\n" << out;
}

}  // namespace
}  // namespace nimbrel
