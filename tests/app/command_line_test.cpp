/*
 * Checks how the game's options are read and refused, and that the help text agrees with both the
 * parser and the README. Most tests call parseCommandLine directly and look at the two things it
 * returns: the options and an error text that is empty for a good command line. Two tests go
 * further and run the program, one in this process and one through a shell, to see exit codes,
 * files and printed text. The help text also serves as data: the options tried for duplicates are
 * read out of it, so an option added there is tested without a change here.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>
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

// GoogleTest finds this by its name and argument type and prints the case's name in place of the
// struct's raw bytes.
void PrintTo(const BattleLogArgs& c, std::ostream* os) {
  *os << c.name;
}

class BattleLogOption : public ::testing::TestWithParam<BattleLogArgs> {};

TEST_P(BattleLogOption, IsReadOrRefused) {
  const BattleLogArgs& c = GetParam();
  const ParsedCommandLine parsed = parseCommandLine(c.args);
  // A refused command line is judged by its message alone; its options are not looked at.
  if (*c.error) {
    EXPECT_NE(parsed.error.find(c.error), std::string::npos) << parsed.error;
    return;
  }
  EXPECT_EQ(parsed.error, "");
  // No log and an empty file name look alike here. That is enough, because the case with an empty
  // name expects an error and has returned above.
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
      // GoogleTest appends this to the test's name, so each name must be unique and made of
      // letters, digits and underscores.
      return std::string(info.param.name);
    });

TEST(BattleLogOption, IsInTheUsageText) {
  EXPECT_NE(usageText().find("--battle-log FILE"), std::string::npos);
}

// A log that cannot be written stops the program before it makes its save folder.
TEST(BattleLogOption, APathThatCannotBeWrittenFailsBeforeAnythingIsWritten) {
  // mkdtemp overwrites the six X's in place, so the string must be writable, and afterwards it
  // holds the path of the new folder.
  std::string pattern = (fs::temp_directory_path() / "nimbrel-log-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path dir(pattern);
  const fs::path saves = dir / "saves";
  // Two paths fail for different reasons: the first lies in a folder that does not exist, the
  // second is itself a folder.
  for (const fs::path& log : {dir / "missing" / "b.csv", dir}) {
    const int code = runProgram(
        {"--headless", "--autoplay", "--data-dir", saves.string(), "--battle-log", log.string()});
    EXPECT_EQ(code, 2) << log;
    EXPECT_FALSE(fs::exists(saves)) << log;
    // The missing folder must not be created to make room for the log.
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
  // Standard error is thrown away, so a summary printed there would not be found below.
  std::string command = std::string(NIMBREL_BINARY) + " --headless --frames 3 --stats --data-dir " +
                        (dir / "data").string() + " --screenshot " + (dir / "s.png").string() +
                        " 2>/dev/null";
  std::string out;
  // If the shell cannot be started, out stays empty and the searches below fail, so the test
  // cannot pass without a run.
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[256];
    while (fgets(buf, sizeof buf, p)) out += buf;
    // pclose gives the wait status, which is 0 only for a normal exit with code 0.
    EXPECT_EQ(pclose(p), 0);
  }
  // The folder can go before the checks, as they read only the text already collected.
  fs::remove_all(dir);
  for (const char* line : {"frames: 3\n", "frame time: median ", "99th percentile ",
                           "drawing: ", "peak memory: ", "renderer: software (offscreen)\n"})
    EXPECT_NE(out.find(line), std::string::npos) << line << " in:\n" << out;
}

}  // namespace
}  // namespace nimbrel

namespace nimbrel {
namespace {

// The README shows the help text as the program prints it, in the code block after this line.
TEST(Usage, TheReadmeShowsTheHelpTextExactly) {
  std::ifstream in(NIMBREL_README);
  ASSERT_TRUE(in) << NIMBREL_README;
  std::stringstream text;
  text << in.rdbuf();
  const std::string readme = text.str();
  // The match includes the opening fence, so the help text starts right after it.
  const std::string opening = "`nimbrel --help` prints:\n\n```\n";
  const size_t start = readme.find(opening);
  ASSERT_NE(start, std::string::npos) << "the README's Options section lost its help text";
  const size_t from = start + opening.size();
  // The block ends at the next fence. The newline before that fence belongs to the compared text,
  // so the README must match to the last line break.
  const size_t end = readme.find("```\n", from);
  ASSERT_NE(end, std::string::npos);
  EXPECT_EQ(readme.substr(from, end - from), usageText());
}

// Every option the help names, with a value it accepts.
std::vector<std::vector<std::string>> everyOption() {
  // The keys are the placeholders the help text prints after an option. A new placeholder needs an
  // entry here, or its option would be tried without a value.
  const std::map<std::string, std::string> values = {
      {"N", "3"},         {"FILE", "a.png"},   {"WxH", "300x400"}, {"DIR", "d"},
      {"S", "5"},         {"C", "1.1"},        {"X", "2"},         {"H", "1"},
      {"RULE", "battle"}, {"NAME", "software"}};
  std::vector<std::vector<std::string>> options;
  std::istringstream lines(usageText());
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string name, label;
    words >> name >> label;
    // A first word of "-h,--help" is cut to "--help".
    if (name.rfind("-h,", 0) == 0) name = name.substr(3);
    // Headings, blank lines and continued descriptions do not begin with two dashes and are passed
    // over.
    if (name.rfind("--", 0) != 0) continue;
    // For example, "--frames N" gives {"--frames", "3"}. A second word that is no key is taken as
    // the start of the description, so the option stands alone.
    if (values.count(label))
      options.push_back({name, values.at(label)});
    else
      options.push_back({name});
  }
  return options;
}

TEST(CommandLine, EveryOptionIsTakenOnceAndRefusedTwice) {
  const auto options = everyOption();
  // Guards the loop below: if the help's layout changed and nothing were recognised, the loop
  // would pass without testing anything.
  ASSERT_GE(options.size(), 33u) << "the help text lost options";
  for (const std::vector<std::string>& option : options) {
    SCOPED_TRACE(option.front());
    // What the other options need, unless it is the option itself.
    std::vector<std::string> once = {"--simulate", "--csv", "t.csv", "--autoplay", "--frames", "3"};
    // Options already in the base list are not added again, so this command line holds each option
    // once.
    if (std::find(once.begin(), once.end(), option.front()) == once.end())
      once.insert(once.end(), option.begin(), option.end());
    EXPECT_EQ(parseCommandLine(once).error, "");
    std::vector<std::string> twice = once;
    // For --frames this adds a second "--frames 3" to the one in the base list; for another option
    // it repeats the one just added.
    twice.insert(twice.end(), option.begin(), option.end());
    // The same value twice is refused as well, not only two values that differ.
    EXPECT_EQ(parseCommandLine(twice).error, option.front() + " is given more than once");
  }
}

TEST(CommandLine, BadInputGetsAMessageThatSaysWhatIsWrong) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  const std::vector<Case> cases = {
      {{"--frames"}, "option --frames needs a value"},
      {{"--headless", "--data-dir"}, "option --data-dir needs a value"},
      {{"--headless", "--size="}, "option --size needs a value"},
      {{"--headless=1"}, "--headless takes no value"},
      {{"--bogus"}, "unknown option '--bogus' (see --help)"},
      {{"play"}, "unknown option 'play' (see --help)"},
      {{"--frames", "0"}, "--frames needs a whole number from 1 to 1000000000, not '0'"},
      {{"--frames", "3x"}, "--frames needs a whole number from 1 to 1000000000, not '3x'"},
      {{"--battles", "1000001"}, "--battles needs a whole number from 1 to 1000000, not '1000001'"},
      {{"--seed", "-1"}, "--seed needs a whole number from 0 to 18446744073709551615, not '-1'"},
      {{"--size", "100x400"},
       "--size needs WIDTHxHEIGHT in pixels, each 120 to 8192, such as 540x960, not '100x400'"},
      {{"--frames", "3", "--screenshot", "shot.bmp"},
       "--screenshot needs a file name ending in .png, not 'shot.bmp'"},
      {{"--screenshot", "shot.png"}, "--screenshot needs --frames N to know which frame"},
      {{"--data-dir", ""}, "--data-dir needs a folder"},
      {{"--font", ""}, "--font needs a file"},
      {{"--renderer", "vulkan"}, "--renderer needs software or opengl, not 'vulkan'"},
      {{"--frames", "3", "--frames", "4"}, "--frames is given more than once"},
      {{"--verbose", "--verbose"}, "--verbose is given more than once"},
      {{"-h", "--help"}, "--help is given more than once"},
  };
  for (const Case& c : cases) {
    // The arguments are quoted one by one, so an empty one shows as '' in a failure.
    std::string line;
    for (const std::string& a : c.args) line += "'" + a + "' ";
    EXPECT_EQ(parseCommandLine(c.args).error, c.error) << line;
  }
}

TEST(CommandLine, AskingForTheVersionOrHelpIsAGoodCommandLine) {
  for (const char* option : {"--version", "--help", "-h"}) {
    const ParsedCommandLine parsed = parseCommandLine({option});
    EXPECT_EQ(parsed.error, "") << option;
    EXPECT_EQ(parsed.options.version, std::string(option) == "--version") << option;
    // -h and --help must set the same flag.
    EXPECT_EQ(parsed.options.help, std::string(option) != "--version") << option;
  }
}

}  // namespace
}  // namespace nimbrel
