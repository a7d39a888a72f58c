/*
 * Runs the built game as a separate process and checks how it starts, refuses to start and shares
 * its data folder. Each test sets up a temporary folder, runs one or more copies with their saves
 * inside it, and then looks at the exit code, the printed text and the files. For refusals the
 * folder's state is recorded beforehand and compared afterwards, so a stray write shows even if
 * the message is right. The locking tests need a fixed order: one holder must have the folder
 * before a second copy starts, and must be gone before a later copy is expected to succeed.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/store/data_folder.h"
#include "platform/store/folder_lock.h"
#include "support/child_process.h"
#include "support/temp_folder.h"

namespace nimbrel {
namespace {

namespace fs = std::filesystem;
using testing::ChildProcess;
using testing::ProcessResult;
using testing::TempFolder;

// Puts the program's path in front, since the process runner takes a whole argument vector with
// the executable first.
std::vector<std::string> game(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {NIMBREL_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

// Every file of a folder with its size and time of last change, to see that nothing changed.
std::map<std::string, std::string> snapshot(const fs::path& folder) {
  std::map<std::string, std::string> files;
  // Only the folder's own level is listed; treeSnapshot goes deeper.
  for (const auto& entry : fs::directory_iterator(folder)) {
    // The time is kept beside the size so that a file rewritten with the same number of bytes
    // still counts as changed.
    files[entry.path().filename().string()] =
        std::to_string(entry.file_size()) + " @ " +
        std::to_string(entry.last_write_time().time_since_epoch().count());
  }
  return files;
}

struct BadStart {
  const char* name;
  std::vector<std::string> args;  // "{tmp}" stands for the test's folder
  std::vector<std::string> env;   // variables to unset
  std::string says;               // part of the one line it prints
};

// Takes the arguments by value, so the table of cases keeps its placeholders and each case can be
// filled in with its own folder.
std::vector<std::string> expand(std::vector<std::string> args, const TempFolder& tmp) {
  for (std::string& arg : args) {
    if (const auto at = arg.find("{tmp}"); at != std::string::npos) {
      // 5 is the length of "{tmp}". Only the first one in an argument is replaced; with the folder
      // /tmp/x, "{tmp}/missing.ttf" becomes "/tmp/x/missing.ttf".
      arg.replace(at, 5, tmp.path().string());
    }
  }
  return args;
}

TEST(ProgramStart, WhatCanFailOnTheCommandLineFailsBeforeTheDataFolderIsWritten) {
  const std::vector<BadStart> cases = {
      {"a font file that is not a font",
       {"--headless", "--frames", "3", "--font", "{tmp}/not-a-font.ttf"},
       {},
       "cannot open font"},
      {"a font file that is not there",
       {"--headless", "--frames", "3", "--font", "{tmp}/missing.ttf"},
       {},
       "no font found"},
      {"no display and no --headless",
       {"--frames", "3"},
       {"DISPLAY", "WAYLAND_DISPLAY"},
       "--headless"},
      {"a screenshot into a missing folder",
       {"--headless", "--frames", "3", "--screenshot", "{tmp}/missing/shot.png"},
       {},
       "does not exist"},
      {"a screenshot onto a folder",
       {"--headless", "--frames", "3", "--screenshot", "{tmp}/folder.png"},
       {},
       "it is a folder"},
  };
  for (const BadStart& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder tmp;
    std::ofstream(tmp.file("not-a-font.ttf")) << "this is not a font\n";
    // A folder whose name ends in .png gets past the check of the file ending, so the refusal has
    // to come from its being a folder.
    fs::create_directory(tmp.file("folder.png"));
    const fs::path data = tmp.path() / "data";
    // The data folder is made in advance and left empty, so anything the game puts into it shows
    // in the check at the end.
    fs::create_directory(data);
    // A video driver inherited from the test's environment could stand in for a display, so it is
    // removed in each case. env then runs the game in its own place, and the exit code is the
    // game's.
    std::vector<std::string> argv = {"env", "-u", "SDL_VIDEODRIVER"};
    for (const std::string& name : c.env) argv.insert(argv.end(), {"-u", name});
    for (const std::string& arg : game(expand(c.args, tmp))) argv.push_back(arg);
    argv.insert(argv.end(), {"--data-dir", data.string()});

    const ProcessResult result = testing::runProcess(argv);
    EXPECT_NE(result.exitCode, 0) << result.output;
    // A crash would also fail to give exit code 0; a signal of 0 shows that the program ended by
    // itself.
    EXPECT_EQ(result.signal, 0) << result.output;
    EXPECT_NE(result.output.find(c.says), std::string::npos) << result.output;
    EXPECT_TRUE(fs::is_empty(data)) << "the data folder was written: " << result.output;
  }
}

TEST(ProgramStart, AScreenshotThatCannotBeWrittenEndsTheRunWithAFailure) {
  TempFolder tmp;
  // /proc exists but takes no new files, not even from root, so the failure does not depend on who
  // runs the test.
  const ProcessResult fails =
      testing::runProcess(game({"--headless", "--frames", "3", "--screenshot",
                                "/proc/nimbrel-shot.png", "--data-dir", tmp.file("data")}));
  EXPECT_NE(fails.exitCode, 0) << fails.output;
  EXPECT_NE(fails.output.find("cannot save the screenshot"), std::string::npos) << fails.output;

  const std::string shot = tmp.file("shot.png");
  // The second run finds the picture of the first in its place and must replace it without
  // complaint.
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run == 0 ? "a new file" : "over an earlier one");
    const ProcessResult works = testing::runProcess(game(
        {"--headless", "--frames", "3", "--screenshot", shot, "--data-dir", tmp.file("data")}));
    EXPECT_EQ(works.exitCode, 0) << works.output;
    EXPECT_GT(fs::file_size(shot), 0u);
  }
}

// Every file and folder under a folder, with its size and time of last change.
std::map<std::string, std::string> treeSnapshot(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const fs::path& p = entry.path();
    std::error_code ec;
    // symlink_status looks at the link itself. A status that followed it would report the target
    // and hide a link replaced by a file.
    const auto status = fs::symlink_status(p);
    std::string what = fs::is_symlink(status) ? "link" : fs::is_directory(status) ? "folder" : "";
    // Only a regular file has a size worth comparing; a link or a folder is recorded by its kind.
    if (fs::is_regular_file(status)) what = std::to_string(fs::file_size(p));
    // last_write_time follows links and fails on one that leads nowhere. With ec it then returns a
    // fixed value in place of throwing, so such a link compares equal before and after.
    files[p.string()] =
        what + " @ " + std::to_string(fs::last_write_time(p, ec).time_since_epoch().count());
  }
  return files;
}

struct RefusedRun {
  const char* name;
  std::vector<std::string> args;  // "{tmp}" stands for the test's folder
  int exitCode;
  std::string says;
  bool withoutRoot = false;          // a read-only folder is read-only to root only when mounted so
  std::vector<std::string> unset{};  // variables to unset
};

// The player's own files and the folders the run would make are all left as they were.
TEST(ProgramStart, ACommandLineThatCannotBeRunWritesNothingAndTruncatesNothing) {
  const std::vector<RefusedRun> cases = {
      {"a battle log and a font that is not a font",
       {"--headless", "--autoplay", "--battle-log", "{tmp}/kept.csv", "--font",
        "{tmp}/not-a-font.ttf", "--data-dir", "{tmp}/data"},
       1,
       "cannot open font"},
      {"a battle log and a font that is not there",
       {"--headless", "--autoplay", "--battle-log", "{tmp}/kept.csv", "--font", "{tmp}/missing.ttf",
        "--data-dir", "{tmp}/data"},
       2,
       "no font found at '"},
      {"a battle log and a data folder under a file",
       {"--headless", "--autoplay", "--battle-log", "{tmp}/kept.csv", "--data-dir",
        "{tmp}/kept.csv/data"},
       2,
       "cannot keep saves in '"},
      {"a battle log and a data folder in a read-only folder",
       {"--headless", "--autoplay", "--battle-log", "{tmp}/kept.csv", "--data-dir",
        "{tmp}/read-only/data"},
       2,
       "read-only' cannot be written",
       true},
      {"a battle log and no display",
       {"--autoplay", "--battle-log", "{tmp}/kept.csv", "--data-dir", "{tmp}/data"},
       1,
       "--headless",
       false,
       {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}},
      {"a battle log given twice",
       {"--headless", "--autoplay", "--battle-log", "{tmp}/kept.csv", "--battle-log",
        "{tmp}/kept.csv", "--data-dir", "{tmp}/data"},
       2,
       "--battle-log is given more than once"},
      {"a battle log onto a folder",
       {"--headless", "--autoplay", "--battle-log", "{tmp}/folder.png", "--data-dir", "{tmp}/data"},
       2,
       "it is a folder"},
      {"a battle log onto a link to a device",
       {"--headless", "--autoplay", "--battle-log", "{tmp}/device.png", "--data-dir", "{tmp}/data"},
       2,
       "it is not a regular file"},
      {"a screenshot into a read-only folder",
       {"--headless", "--frames", "3", "--screenshot", "{tmp}/read-only/shot.png", "--data-dir",
        "{tmp}/data"},
       2,
       "cannot save the screenshot '",
       true},
      {"a screenshot onto a link to a device",
       {"--headless", "--frames", "3", "--screenshot", "{tmp}/device.png", "--data-dir",
        "{tmp}/data"},
       2,
       "it is not a regular file"},
      {"a screenshot onto a link to nothing",
       {"--headless", "--frames", "3", "--screenshot", "{tmp}/dangling.png", "--data-dir",
        "{tmp}/data"},
       2,
       "it is a link to nothing"},
      {"the simulator's table into a read-only folder",
       {"--simulate", "--csv", "{tmp}/read-only/table.csv"},
       2,
       "read-only' cannot be written",
       true},
      {"the simulator's chart onto a link to a device",
       {"--simulate", "--csv", "{tmp}/table.csv", "--chart", "{tmp}/device.png"},
       2,
       "it is not a regular file"},
      {"the simulator's probe cache in a folder that is not there",
       {"--simulate", "--csv", "{tmp}/table.csv", "--probe-cache", "{tmp}/missing/probe.txt"},
       2,
       "does not exist"},
  };
  // Root passes over permission bits, so the read-only cases need another user when the tests run
  // as root.
  const bool root = ::geteuid() == 0;
  for (const RefusedRun& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder tmp;
    // The folder is opened to others for reading and entering, so that the unprivileged user of
    // the read-only cases can reach what is inside.
    fs::permissions(tmp.path(), fs::perms::owner_all | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read |
                                    fs::perms::others_exec);
    std::ofstream(tmp.file("kept.csv")) << "the player's own table\n";
    std::ofstream(tmp.file("not-a-font.ttf")) << "this is not a font\n";
    // Everyone may read and write this file, so it is not protected by its permissions: if it
    // keeps its line, that is because the game left it alone.
    fs::permissions(tmp.file("kept.csv"), fs::perms::all & ~fs::perms::owner_exec &
                                              ~fs::perms::group_exec & ~fs::perms::others_exec);
    fs::create_directory(tmp.file("folder.png"));
    fs::create_directory(tmp.file("read-only"));
    // Neither the owner nor others may write here. User 65534 counts among the others, as it does
    // not own the folder and its groups are cleared.
    fs::permissions(tmp.file("read-only"), fs::perms::owner_read | fs::perms::owner_exec |
                                               fs::perms::others_read | fs::perms::others_exec);
    // The link leads to a device that exists, so a check for existence alone would accept it.
    fs::create_symlink("/dev/full", tmp.file("device.png"));
    // nowhere.png is not created, which leaves this link without a target.
    fs::create_symlink(tmp.file("nowhere.png"), tmp.file("dangling.png"));
    // Taken after the whole setup, since each file made above would otherwise count as a change.
    const auto before = treeSnapshot(tmp.path());

    std::vector<std::string> argv = {"env"};
    for (const std::string& name : c.unset) argv.insert(argv.end(), {"-u", name});
    // The cache is moved into the watched folder, so a cache made by a refused run shows in the
    // comparison too.
    argv.push_back("XDG_CACHE_HOME=" + tmp.file("cache"));
    // env starts setpriv, which drops to user and group 65534 and then starts the game. Because
    // each replaces itself with the next, the exit code at the end is still the game's.
    if (c.withoutRoot && root)
      argv.insert(argv.end(), {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    for (const std::string& arg : game(expand(c.args, tmp))) argv.push_back(arg);
    const ProcessResult result = testing::runProcess(argv);

    EXPECT_EQ(result.exitCode, c.exitCode) << result.output;
    EXPECT_NE(result.output.find(c.says), std::string::npos) << result.output;
    // Compares names, kinds, sizes and times for the whole tree, so a new data or cache folder
    // fails as surely as a truncated file.
    EXPECT_EQ(treeSnapshot(tmp.path()), before) << result.output;
    std::ifstream kept(tmp.file("kept.csv"));
    std::string line;
    // The text is read back too, so the check does not rest on size and time alone.
    EXPECT_TRUE(std::getline(kept, line) && line == "the player's own table") << line;
  }
}

TEST(ProgramStart, TheVersionIsPrintedOnAskingAndOpensTheLog) {
  const ProcessResult asked = testing::runProcess(game({"--version"}));
  EXPECT_EQ(asked.exitCode, 0);
  // "nimbrel", then MAJOR.MINOR.PATCH
  const std::string prefix = "nimbrel ";
  // rfind with position 0 can match only at the start, so this asks whether the output begins with
  // the prefix.
  ASSERT_EQ(asked.output.rfind(prefix, 0), 0u) << asked.output;
  const std::string version = asked.output.substr(prefix.size());
  EXPECT_EQ(std::count(version.begin(), version.end(), '.'), 2) << version;
  // The first character that is neither a digit nor a dot must be the last one. For "1.2.3\n" that
  // is index 5 of 6 characters, the line break.
  EXPECT_EQ(version.find_first_not_of("0123456789."), version.size() - 1) << version;
  EXPECT_EQ(version.back(), '\n');
  TempFolder tmp;
  const ProcessResult run =
      testing::runProcess(game({"--headless", "--frames", "2", "--data-dir", tmp.file("data")}));
  EXPECT_EQ(run.exitCode, 0) << run.output;
  // asked.output ends in its own line break, so the whole first line of the run must match. If the
  // run printed no line break, npos + 1 wraps to 0 and the empty text fails the comparison.
  EXPECT_EQ(run.output.substr(0, run.output.find('\n') + 1), "nimbrel: info: " + asked.output)
      << run.output;
}

// Checks the number as well as the wording, so a message that names the wrong process fails.
bool saysInUseBy(const ProcessResult& result, pid_t holder) {
  return result.output.find("in use by another copy of the game (process " +
                            std::to_string(holder) + ")") != std::string::npos;
}

TEST(ProgramStart, ACopyOnAFolderInUseSaysWhoHoldsItInOneLineAndWritesNothing) {
  TempFolder tmp;
  const std::string data = tmp.file("data");
  // A full run comes first, so that the folder holds real saves for the refused copy to disturb.
  ASSERT_EQ(testing::runProcess(game({"--headless", "--frames", "3", "--data-dir", data})).exitCode,
            0);
  // This process holds the folder as a copy of the game would, and writes nothing meanwhile.
  const platform::FolderLock held(data);
  // Recorded once the lock is held, so whatever taking it does to the folder is not blamed on the
  // second copy.
  const auto before = snapshot(data);
  // Without a settings file in the snapshot, the comparison at the end would prove little.
  ASSERT_TRUE(before.count(platform::kSettingsFileName));
  const ProcessResult second =
      testing::runProcess(game({"--headless", "--frames", "3", "--data-dir", data}));
  EXPECT_NE(second.exitCode, 0);
  EXPECT_TRUE(saysInUseBy(second, ::getpid())) << second.output;
  // The first line break is also the last character, so the output is exactly one line.
  EXPECT_EQ(second.output.find('\n'), second.output.size() - 1) << "one line: " << second.output;
  EXPECT_EQ(snapshot(data), before);
}

TEST(ProgramStart, TwoCopiesOfTheGameNeverShareAFolderAndAKilledOneLeavesNoLock) {
  TempFolder tmp;
  const std::string data = tmp.file("data");
  ChildProcess first(game({"--headless", "--data-dir", data}));  // runs until stopped
  // The second copy may start only after this line has appeared; otherwise the two would race for
  // the folder and either could win.
  ASSERT_TRUE(first.waitForOutput("saves are kept in"));
  const ProcessResult second =
      testing::runProcess(game({"--headless", "--frames", "3", "--data-dir", data}));
  EXPECT_NE(second.exitCode, 0);
  EXPECT_TRUE(saysInUseBy(second, first.pid())) << second.output;

  ::kill(first.pid(), SIGKILL);
  // SIGKILL leaves the game no chance to clean up. Waiting makes sure the process is gone, so the
  // next run meets only what it left behind.
  first.wait();
  const ProcessResult after =
      testing::runProcess(game({"--headless", "--frames", "3", "--data-dir", data}));
  // A lock that outlived its process would lock the player out here.
  EXPECT_EQ(after.exitCode, 0) << after.output;
}

TEST(ProgramStart, TwoFoldersThatShareASaveThroughALinkNeverPlayAtOnce) {
  struct Link {
    const char* name;
    // A plain function pointer is enough, as the lambdas below capture nothing.
    void (*make)(const fs::path& save, const fs::path& at);
  };
  const std::vector<Link> links = {
      {"a symbolic link",
       [](const fs::path& save, const fs::path& at) { fs::create_symlink(save, at); }},
      {"a hard link",
       [](const fs::path& save, const fs::path& at) { fs::create_hard_link(save, at); }},
  };
  for (const Link& link : links) {
    SCOPED_TRACE(link.name);
    TempFolder tmp;
    const fs::path a = tmp.path() / "a";
    const fs::path b = tmp.path() / "b";
    // This run makes the save in a that the link in b will point at.
    ASSERT_EQ(testing::runProcess(game({"--headless", "--frames", "3", "--data-dir", a.string()}))
                  .exitCode,
              0);
    fs::create_directory(b);
    // b now has a path of its own but shares the save's contents with a, so a lock that went by
    // the folder's path alone would let both play.
    link.make(a / platform::kSettingsFileName, b / platform::kSettingsFileName);
    ChildProcess first(game({"--headless", "--data-dir", a.string()}));  // runs until stopped
    ASSERT_TRUE(first.waitForOutput("saves are kept in"));
    const auto beforeB = snapshot(b);
    // This copy is given b while the first holds a; the refusal has to come from the shared save.
    const ProcessResult second =
        testing::runProcess(game({"--headless", "--frames", "3", "--data-dir", b.string()}));
    EXPECT_NE(second.exitCode, 0) << second.output;
    EXPECT_NE(second.output.find("in use by another copy of the game"), std::string::npos)
        << second.output;
    EXPECT_EQ(snapshot(b), beforeB) << "the refused copy wrote into its folder";
    ::kill(first.pid(), SIGKILL);
    first.wait();
    const ProcessResult after =
        testing::runProcess(game({"--headless", "--frames", "3", "--data-dir", b.string()}));
    // b is a good folder in itself: once the first copy is gone, the same command line plays.
    EXPECT_EQ(after.exitCode, 0) << after.output;
  }
}

TEST(ProgramStart, ASaveLinkThatLeadsNowhereIsPlayedInMemoryAndNeverMade) {
  TempFolder tmp;
  const fs::path data = tmp.path() / "data";
  fs::create_directories(data);
  // The target's folder exists, so creating the save through the link would work if the game
  // tried. Its absence afterwards therefore shows that nothing was tried.
  fs::create_directories(tmp.path() / "unplugged");
  const fs::path target = tmp.path() / "unplugged" / platform::kSettingsFileName;
  fs::create_symlink(target, data / platform::kSettingsFileName);
  const ProcessResult run = testing::runProcess(
      game({"--headless", "--autoplay", "--battles", "1", "--data-dir", data.string()}));
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("which is not there"), std::string::npos) << run.output;
  EXPECT_FALSE(fs::exists(target)) << "the save was made through the link";
  // The link must still be a link, not replaced by a new save at the same path.
  EXPECT_TRUE(fs::is_symlink(data / platform::kSettingsFileName));
}

TEST(FolderLock, IsHeldUntilItIsReleasedAndNamesTheHolder) {
  TempFolder tmp;
  {
    // The inner block sets the lock's lifetime: it is released at the closing brace, before the
    // last check.
    platform::FolderLock lock(tmp.path().string());
    // The lock is the process's own, so a second lock of this process stands for another copy.
    try {
      platform::FolderLock again(tmp.path().string());
      // Reached only if the second lock did not throw.
      ADD_FAILURE() << "the folder was locked twice";
    } catch (const platform::FolderInUse& e) {
      EXPECT_NE(std::string(e.what()).find("process " + std::to_string(::getpid())),
                std::string::npos)
          << e.what();
    }
  }
  // The temporary lock is released at the end of this statement.
  EXPECT_NO_THROW(platform::FolderLock(tmp.path().string()));
}

}  // namespace
}  // namespace nimbrel
