/*
 * Checks how --battle-log is parsed and what a run does when that log cannot be opened. A table of
 * argument lists goes through parseCommandLine, where a row expects either the stored file or a
 * fragment of the error message. The last test calls runProgram on a temporary folder and looks at
 * the exit code and at what is on disk.
 */
#include "scene/command_line.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "scene/program.h"

namespace nimbrel {
namespace {

namespace fs = std::filesystem;

struct BattleLogArgs {
  const char* name;
  std::vector<std::string> args;
  const char* log;    // the file the options hold, "" for none
  const char* error;  // a part of the message, "" for a good command line
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name when a test fails.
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
  // value_or turns an option that was not given into "", which is what the LeftOut row expects.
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
  // mkdtemp overwrites the six X's in place, so it needs a mutable string, and dir can be built
  // only after the call.
  std::string pattern = (fs::temp_directory_path() / "nimbrel-log-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path dir(pattern);
  const fs::path saves = dir / "saves";
  // Two ways to be unwritable: the parent folder does not exist, or the path is itself a folder.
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
