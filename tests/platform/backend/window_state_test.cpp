/*
 * Checks how a window's size, place and fullscreen flag are kept between runs: written to a file,
 * read back, rejected when damaged, and adjusted to the displays present. The file tests work in a
 * fresh temporary folder and, where messages matter, capture the log before the call they judge.
 * The two geometry tests touch no file and compare plain numbers.
 */
#include "platform/backend/window_state.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/base/log.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace nimbrel::platform {

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// WindowState and outside the unnamed one below. The place is printed only when both halves are
// set: "1000x500 at 100,100".
inline void PrintTo(const WindowState& s, std::ostream* os) {
  *os << s.width << "x" << s.height;
  if (s.x && s.y) *os << " at " << *s.x << "," << *s.y;
  if (s.fullscreen) *os << " fullscreen";
}

namespace {

namespace fs = std::filesystem;

void writeFile(const std::string& path, const std::string& text) {
  // The stream is a temporary, so it is flushed and closed at the end of this statement and a load
  // straight after sees the whole text. Binary mode leaves the bytes as given.
  std::ofstream(path, std::ios::binary) << text;
}

TEST(WindowState, WhatIsSavedReadsBackTheSameAndLeavesNoTemporaryFile) {
  nimbrel::testing::TempDir dir;
  const std::string path = (dir.path() / "nimbrel" / "window.ini").string();  // made on save
  const WindowState cases[] = {
      {1000, 500, 100, 100, false},
      {540, 960, std::nullopt, std::nullopt, false},
      {720, 1280, -1900, -20, true},  // a display left of and above the first
  };
  // One path serves the three cases, so the second and third save also have to replace a file that
  // exists.
  for (const WindowState& s : cases) {
    ASSERT_TRUE(s.save(path));
    std::optional<WindowState> back = WindowState::load(path);
    // An assert, because the next line dereferences the result.
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, s) << s.width << "x" << s.height;
  }
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir.path() / "nimbrel"))
    names.push_back(e.path().filename().string());
  // Comparing the whole listing, and not just looking for the one name, is what catches a leftover
  // temporary file.
  EXPECT_EQ(names, std::vector<std::string>{"window.ini"});
}

TEST(WindowState, NoFileIsNothingAndSaysNothing) {
  nimbrel::testing::TempDir dir;
  Log::Capture log;
  EXPECT_FALSE(WindowState::load(dir.file("window.ini")).has_value());
  EXPECT_FALSE(WindowState::load("").has_value());
  EXPECT_TRUE(log.lines().empty());
}

TEST(WindowState, ABrokenOrForeignFileIsIgnoredWithOneLogLine) {
  const std::string head = "# nimbrel window 1\n";
  struct Case {
    const char* what;
    std::string text;
  };
  // Rows that start with the right first line are there to fail on what follows it. The binary row
  // gives its length, 10, because the text begins with a zero byte and would otherwise end up
  // empty.
  const Case cases[] = {
      {"another program's file", "[Window]\nwidth=1000\nheight=500\n"},
      {"empty", ""},
      {"binary", std::string("\x00\xff\x10garbage", 10)},
      {"cut short before the height", head + "width=1000\n"},
      {"a size of zero", head + "width=0\nheight=500\nfullscreen=0\n"},
      {"a size beyond any screen", head + "width=1000\nheight=999999\nfullscreen=0\n"},
      {"a word for a number", head + "width=wide\nheight=500\nfullscreen=0\n"},
      {"a number with a tail", head + "width=1000px\nheight=500\nfullscreen=0\n"},
      {"fullscreen neither 0 nor 1", head + "width=1000\nheight=500\nfullscreen=2\n"},
      {"only half a place", head + "width=1000\nheight=500\nx=100\nfullscreen=0\n"},
      {"a line without a value", head + "width=1000\nheight=500\nfullscreen=0\nplace\n"},
      {"a key twice", head + "width=1000\nwidth=900\nheight=500\nfullscreen=0\n"},
      {"far too large", head + std::string(10000, '#') + "\n"},
  };
  nimbrel::testing::TempDir dir;
  const std::string path = dir.file("window.ini");
  for (const Case& c : cases) {
    writeFile(path, c.text);
    // A new capture in each round, so the count of one line belongs to this case alone.
    Log::Capture log;
    EXPECT_FALSE(WindowState::load(path).has_value()) << c.what;
    ASSERT_EQ(log.lines().size(), 1u) << c.what;
    EXPECT_NE(log.lines()[0].find(path), std::string::npos) << log.lines()[0];
  }
}

TEST(WindowState, TheFileLivesInTheConfigFolder) {
  {
    nimbrel::testing::TempDir conf;
    nimbrel::testing::ScopedEnv xdg("XDG_CONFIG_HOME", conf.path().string());
    EXPECT_EQ(WindowState::defaultPath(), (conf.path() / "nimbrel" / "window.ini").string());
  }
  nimbrel::testing::ScopedEnv xdg("XDG_CONFIG_HOME", "");
  nimbrel::testing::ScopedEnv home("HOME", "/home/player");
  EXPECT_EQ(WindowState::defaultPath(), "/home/player/.config/nimbrel/window.ini");
}

TEST(WindowState, ASaveThatCannotBeWrittenFailsAndKeepsTheOldFile) {
  nimbrel::testing::TempDir dir;
  const std::string blocker = dir.file("file");
  writeFile(blocker, "not a folder");
  Log::Capture log;
  // The path runs through a plain file, so no folder can be made there. The extra parentheses keep
  // the macro from splitting its argument at the commas in the braces.
  EXPECT_FALSE((WindowState{1000, 500, 1, 2, false}.save(blocker + "/window.ini")));
  EXPECT_FALSE(log.lines().empty());

  // A folder where the file should be: the rename fails, the temporary file goes.
  fs::create_directory(dir.path() / "window.ini");
  EXPECT_FALSE((WindowState{1000, 500, 1, 2, false}.save(dir.file("window.ini"))));
  // Two entries are expected, the blocker and the folder named window.ini; a temporary file left
  // behind would make three.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

TEST(WindowState, APlaceOnNoDisplayIsForgottenAndTheSizeKept) {
  // Side by side, the displays cover x from 0 to 1920 and from 1920 to 3200.
  const std::vector<ScreenRect> two{{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
  struct Case {
    const char* what;
    int x, y;
    bool kept;
  };
  // The window is 1000 wide. At x 3100 it still has 100 pixels on the second display and keeps its
  // place; at -950 only 50 pixels reach the first one, which is too few to grab.
  const Case cases[] = {
      {"on the first display", 100, 100, true},
      {"on the second display", 2000, 50, true},
      {"across both", 1800, 200, true},
      {"mostly off the right of the second, a grip still on it", 3100, 100, true},
      {"right of every display", 3300, 100, false},
      {"below every display", 100, 1100, false},
      {"where an unplugged display on the left was", -1500, 100, false},
      {"only a sliver on screen", -950, 100, false},
  };
  for (const Case& c : cases) {
    WindowState s{1000, 500, c.x, c.y, false};
    s.keepOnDisplays(two);
    // Both halves are checked because a place is kept or dropped as a pair.
    EXPECT_EQ(s.x.has_value(), c.kept) << c.what;
    EXPECT_EQ(s.y.has_value(), c.kept) << c.what;
    EXPECT_EQ(s.width, 1000) << c.what;
    EXPECT_EQ(s.height, 500) << c.what;
  }
  WindowState lost{1000, 500, 100, 100, false};
  lost.keepOnDisplays({});
  EXPECT_FALSE(lost.x.has_value()) << "no display at all";
}

TEST(WindowState, ASizeLargerThanTheScreenIsFittedWithItsShape) {
  struct Case {
    WindowSize asked;
    ScreenRect usable;
    WindowSize want;
  };
  // The tighter side sets the scale for both. For 1080x1920 in a height of 1040 the factor is
  // 1040/1920, so the width becomes 585. For 700x1300 in 1024 the width comes to 551.4 and is cut
  // to 551.
  const Case cases[] = {
      // 1080 high, a 40 px panel: the report's --size 1080x1920.
      {{1080, 1920}, {0, 40, 1920, 1040}, {585, 1040}},
      {{540, 960}, {0, 40, 1920, 1040}, {540, 960}},      // fits: kept
      {{1920, 1040}, {0, 40, 1920, 1040}, {1920, 1040}},  // exactly the area
      {{3840, 1000}, {0, 0, 1920, 1080}, {1920, 500}},    // too wide
      {{2000, 2000}, {0, 0, 1920, 1080}, {1080, 1080}},   // both
      {{1080, 1920}, {1920, 0, 768, 1024}, {576, 1024}},  // a second display's origin
      {{700, 1300}, {0, 0, 1280, 1024}, {551, 1024}},     // rounds down, never past the edge
  };
  for (const Case& c : cases) {
    const WindowSize got = fitWithin(c.asked, c.usable);
    EXPECT_EQ(got, c.want) << c.asked.w << "x" << c.asked.h << " gave " << got.w << "x" << got.h;
    EXPECT_LE(got.w, c.usable.w);
    EXPECT_LE(got.h, c.usable.h);
  }
}

}  // namespace
}  // namespace nimbrel::platform
