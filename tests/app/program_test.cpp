#include <gtest/gtest.h>
#include <signal.h>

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

std::vector<std::string> game(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {NIMBREL_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

// Every file of a folder with its size and time of last change, to see that nothing changed.
std::map<std::string, std::string> snapshot(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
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

std::vector<std::string> expand(std::vector<std::string> args, const TempFolder& tmp) {
  for (std::string& arg : args) {
    if (const auto at = arg.find("{tmp}"); at != std::string::npos) {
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
    fs::create_directory(tmp.file("folder.png"));
    const fs::path data = tmp.path() / "data";
    fs::create_directory(data);
    std::vector<std::string> argv = {"env", "-u", "SDL_VIDEODRIVER"};
    for (const std::string& name : c.env) argv.insert(argv.end(), {"-u", name});
    for (const std::string& arg : game(expand(c.args, tmp))) argv.push_back(arg);
    argv.insert(argv.end(), {"--data-dir", data.string()});

    const ProcessResult result = testing::runProcess(argv);
    EXPECT_NE(result.exitCode, 0) << result.output;
    EXPECT_EQ(result.signal, 0) << result.output;
    EXPECT_NE(result.output.find(c.says), std::string::npos) << result.output;
    EXPECT_TRUE(fs::is_empty(data)) << "the data folder was written: " << result.output;
  }
}

TEST(ProgramStart, AScreenshotThatCannotBeWrittenEndsTheRunWithAFailure) {
  TempFolder tmp;
  const ProcessResult fails =
      testing::runProcess(game({"--headless", "--frames", "3", "--screenshot",
                                "/proc/nimbrel-shot.png", "--data-dir", tmp.file("data")}));
  EXPECT_NE(fails.exitCode, 0) << fails.output;
  EXPECT_NE(fails.output.find("cannot save the screenshot"), std::string::npos) << fails.output;

  const std::string shot = tmp.file("shot.png");
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run == 0 ? "a new file" : "over an earlier one");
    const ProcessResult works = testing::runProcess(game(
        {"--headless", "--frames", "3", "--screenshot", shot, "--data-dir", tmp.file("data")}));
    EXPECT_EQ(works.exitCode, 0) << works.output;
    EXPECT_GT(fs::file_size(shot), 0u);
  }
}

bool saysInUseBy(const ProcessResult& result, pid_t holder) {
  return result.output.find("in use by another copy of the game (process " +
                            std::to_string(holder) + ")") != std::string::npos;
}

TEST(ProgramStart, ACopyOnAFolderInUseSaysWhoHoldsItInOneLineAndWritesNothing) {
  TempFolder tmp;
  const std::string data = tmp.file("data");
  ASSERT_EQ(testing::runProcess(game({"--headless", "--frames", "3", "--data-dir", data})).exitCode,
            0);
  // This process holds the folder as a copy of the game would, and writes nothing meanwhile.
  const platform::FolderLock held(data);
  const auto before = snapshot(data);
  ASSERT_TRUE(before.count(platform::kSettingsFileName));
  const ProcessResult second =
      testing::runProcess(game({"--headless", "--frames", "3", "--data-dir", data}));
  EXPECT_NE(second.exitCode, 0);
  EXPECT_TRUE(saysInUseBy(second, ::getpid())) << second.output;
  EXPECT_EQ(second.output.find('\n'), second.output.size() - 1) << "one line: " << second.output;
  EXPECT_EQ(snapshot(data), before);
}

TEST(ProgramStart, TwoCopiesOfTheGameNeverShareAFolderAndAKilledOneLeavesNoLock) {
  TempFolder tmp;
  const std::string data = tmp.file("data");
  ChildProcess first(game({"--headless", "--data-dir", data}));  // runs until stopped
  ASSERT_TRUE(first.waitForOutput("saves are kept in"));
  const ProcessResult second =
      testing::runProcess(game({"--headless", "--frames", "3", "--data-dir", data}));
  EXPECT_NE(second.exitCode, 0);
  EXPECT_TRUE(saysInUseBy(second, first.pid())) << second.output;

  ::kill(first.pid(), SIGKILL);
  first.wait();
  const ProcessResult after =
      testing::runProcess(game({"--headless", "--frames", "3", "--data-dir", data}));
  EXPECT_EQ(after.exitCode, 0) << after.output;
}

TEST(FolderLock, IsHeldUntilItIsReleasedAndNamesTheHolder) {
  TempFolder tmp;
  {
    platform::FolderLock lock(tmp.path().string());
    // The lock is the process's own, so a second lock of this process stands for another copy.
    try {
      platform::FolderLock again(tmp.path().string());
      ADD_FAILURE() << "the folder was locked twice";
    } catch (const platform::FolderInUse& e) {
      EXPECT_NE(std::string(e.what()).find("process " + std::to_string(::getpid())),
                std::string::npos)
          << e.what();
    }
  }
  EXPECT_NO_THROW(platform::FolderLock(tmp.path().string()));
}

}  // namespace
}  // namespace nimbrel
