/*
 * Checks temporary folders on the real file system: they are distinct, empty, in the right parent
 * and deleted at the end of their scope, and screenshots leave them only when the environment
 * names another folder. The second test changes variables that the whole process shares, so
 * SavedEnv guards put the old values back even if the test ends early.
 */
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace nimbrel::testing {
namespace {

namespace fs = std::filesystem;

TEST(TempDir, EachIsNewEmptyAndGoneWithItsContents) {
  fs::path first;
  {
    // The prefix is the same on purpose: only the part chosen by mkdtemp can tell the two folders
    // apart.
    TempDir a("nimbrel-temp-test");
    TempDir b("nimbrel-temp-test");
    first = a.path();
    EXPECT_NE(a.path(), b.path());
    EXPECT_TRUE(fs::is_directory(a.path()));
    EXPECT_TRUE(fs::is_empty(a.path()));
    EXPECT_EQ(a.path().parent_path(), fs::temp_directory_path());
    EXPECT_EQ(a.path().filename().string().rfind("nimbrel-temp-test-", 0), 0u) << a.path();
    fs::create_directories(a.path() / "inner" / "deeper");
    std::ofstream(a.file("inner/deeper/file.txt")) << "kept until the end";
    EXPECT_EQ(a.file("x.png"), (a.path() / "x.png").string());
  }
  EXPECT_FALSE(fs::exists(first)) << "removed with what it held";
}

// Restores an environment variable when the test ends.
class SavedEnv {
 public:
  explicit SavedEnv(const char* name) : name_(name) {
    // Copied, because a later setenv may invalidate the pointer from getenv. An unset variable
    // leaves old_ without a value, which keeps it distinct from an empty one.
    if (const char* v = std::getenv(name)) old_ = v;
  }
  ~SavedEnv() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(TempDir, FollowsTmpdirAndKeepsScreenshotsOnlyWhereAsked) {
  SavedEnv tmpdir("TMPDIR");
  SavedEnv shots("NIMBREL_SHOTS_DIR");
  TempDir outer;
  ::setenv("TMPDIR", outer.path().c_str(), 1);
  // Made after the setenv, since temp_directory_path looks at TMPDIR when called. It lies inside
  // outer and is destroyed before it.
  TempDir inner;
  EXPECT_EQ(inner.path().parent_path(), outer.path()) << "TMPDIR moves every test's folder";

  struct Case {
    const char* shotsDir;  // nullptr: unset
    std::string want;
  };
  const std::string kept = outer.file("kept/shots");
  const Case cases[] = {
      {nullptr, inner.file("a.png")},
      {"", inner.file("a.png")},
      {kept.c_str(), kept + "/a.png"},
  };
  for (const Case& c : cases) {
    if (c.shotsDir)
      ::setenv("NIMBREL_SHOTS_DIR", c.shotsDir, 1);
    else
      ::unsetenv("NIMBREL_SHOTS_DIR");
    EXPECT_EQ(screenshotFile(inner, "a.png"), c.want) << (c.shotsDir ? c.shotsDir : "unset");
  }
  EXPECT_TRUE(fs::is_directory(kept)) << "the kept folder is made when missing";
}

}  // namespace
}  // namespace nimbrel::testing
