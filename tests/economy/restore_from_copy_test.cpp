// The real program plays seeded battles, its save is then damaged at seeded places, and the next
// start must bring back the last copy's level and money and tell the player so.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "economy/letter_notation_system.h"
#include "platform/base/log.h"
#include "platform/store/data_folder.h"
#include "platform/store/save_copies.h"
#include "platform/store/sqlite_settings_store.h"
#include "support/child_process.h"
#include "support/save_damage.h"
#include "support/temp_dir.h"

namespace nimbrel {
namespace {

namespace fs = std::filesystem;

// Level and money are compared as a pair, since both the restored store and the text shown to the
// player have to agree with the same copy.
struct Progress {
  int32_t level = 0;
  int64_t money = 0;
};

// What a store file holds, read from a duplicate so that the file itself stays as it is.
Progress progressIn(const std::string& file, const testing::TempDir& scratch) {
  // The duplicate has the same name on each call, so the one before is removed first: without an
  // overwrite option, copy_file fails on a target that exists.
  const std::string duplicate = scratch.file("read.db");
  fs::remove(duplicate);
  fs::copy_file(file, duplicate);
  platform::SqliteStoreOptions options;
  options.keptCopies = 0;
  platform::SqliteSettingsStore store(duplicate, options);
  // Money falls back to -1, so a store without that key cannot pass for one that holds no money.
  return {store.getInt("GameLevel"), store.getLong("Money", -1)};
}

// Three battles with a fixed seed for each session. The result carries the exit code and the
// output, which the callers check.
testing::ProcessResult autoplay(const fs::path& folder, int seed) {
  return testing::runProcess({NIMBREL_BINARY, "--headless", "--autoplay", "--battles", "3",
                              "--seed", std::to_string(seed), "--data-dir", folder.string()});
}

// Runs 30 frames without --autoplay, so no battles are asked for and the level and money found
// afterwards can be held against the copy's.
testing::ProcessResult startBriefly(const fs::path& folder) {
  return testing::runProcess(
      {NIMBREL_BINARY, "--headless", "--frames", "30", "--data-dir", folder.string()});
}

// The whole sentence is searched for in the program's output, so the level and the money,
// formatted by the game's own formatter, must match to the character.
std::string restoredText(const Progress& p) {
  return "told the player: The save was damaged. Restored the last copy: level " +
         std::to_string(p.level) + ", " + LetterNotationSystem::FormatNumber(double(p.money), 3) +
         " money";
}

// Looks for the marker anywhere in the name, so it does not depend on what follows ".damaged-".
bool anyDamagedFileIn(const fs::path& folder) {
  for (const auto& e : fs::directory_iterator(folder)) {
    if (e.path().filename().string().find(".damaged-") != std::string::npos) return true;
  }
  return false;
}

// Plays the sessions once per test and leaves their folder untouched; each test damages a
// duplicate of it.
class RestoreFromCopy : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Log::setQuiet(true);
    // Two sessions, so that the older copies also hold progress.
    for (int seed : {5, 6}) {
      // A fatal failure here keeps the test body from running, so no test works on a half-played
      // folder.
      const testing::ProcessResult run = autoplay(played.path(), seed);
      ASSERT_EQ(run.exitCode, 0) << run.output;
    }
    save = (played.path() / platform::kSettingsFileName).string();
    // Only the main file is read and damaged later. Commits still waiting in a "-wal" file would
    // be missed by both.
    ASSERT_FALSE(fs::exists(save + "-wal")) << "a clean exit leaves everything in the file";
    copies = platform::SaveCopies(save).copies();
    // The tests take copies.front() as the newest and copies[1] as the one before it, so two are
    // the least they can work with.
    ASSERT_GE(copies.size(), 2u);
  }
  void TearDown() override { platform::Log::setQuiet(false); }

  // A folder holding what the sessions left, the save damaged at `rows` rows chosen by seed.
  fs::path damagedCopyOfPlayed(const testing::TempDir& into, uint32_t seed) {
    fs::copy(played.path(), into.path(), fs::copy_options::recursive);
    const std::string file = (into.path() / platform::kSettingsFileName).string();
    testing::damageRows(file, 3, seed);
    // Had the damage spoiled nothing, the next start would load the save as usual and prove
    // nothing. EXPECT is used because ASSERT cannot stand in a function that returns a value.
    EXPECT_FALSE(platform::SqliteSettingsStore::fileIsSound(file)) << "seed " << seed;
    return into.path();
  }

  testing::TempDir played{"nimbrel-restore"};
  // Kept apart from the played folder, so that the duplicate read there is not carried along when
  // that folder is copied.
  testing::TempDir scratch{"nimbrel-restore-read"};
  std::string save;
  // These paths point into the played folder; a test that wants the same copy in its own folder
  // takes only the file name.
  std::vector<std::string> copies;
};

TEST_F(RestoreFromCopy, ADamagedSaveStartsAtTheLastCopysLevelAndMoneyAndSaysSo) {
  const Progress last = progressIn(copies.front(), scratch);
  const Progress saved = progressIn(save, scratch);
  EXPECT_EQ(last.level, saved.level) << "the copy made at exit holds the last state";
  EXPECT_EQ(last.money, saved.money);
  // A new game is at level 1, so only a higher level can tell a restored save from a fresh start.
  ASSERT_GT(last.level, 1) << "the sessions won battles";
  for (uint32_t seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE("damage seed " + std::to_string(seed));
    testing::TempDir folder("nimbrel-restore-run");
    damagedCopyOfPlayed(folder, seed);
    const testing::ProcessResult started = startBriefly(folder.path());
    ASSERT_EQ(started.exitCode, 0) << started.output;
    EXPECT_NE(started.output.find(restoredText(last)), std::string::npos) << started.output;
    const Progress now = progressIn(folder.file(platform::kSettingsFileName), scratch);
    EXPECT_EQ(now.level, last.level);
    EXPECT_EQ(now.money, last.money);
    EXPECT_TRUE(anyDamagedFileIn(folder.path())) << "the damaged save is kept aside";
  }
}

TEST_F(RestoreFromCopy, ADamagedNewestCopyGivesWayToTheOneBefore) {
  const Progress older = progressIn(copies[1], scratch);
  ASSERT_GT(older.level, 1) << "the second session's first copy holds the first one's wins";
  testing::TempDir folder("nimbrel-restore-run");
  damagedCopyOfPlayed(folder, 7);
  // The save and the newest copy are both damaged now, with different seeds, which leaves
  // copies[1] as the first one fit for use.
  testing::damageRows(folder.file(fs::path(copies.front()).filename().string()), 2, 8);
  const testing::ProcessResult started = startBriefly(folder.path());
  ASSERT_EQ(started.exitCode, 0) << started.output;
  EXPECT_NE(started.output.find(restoredText(older)), std::string::npos) << started.output;
  const Progress now = progressIn(folder.file(platform::kSettingsFileName), scratch);
  EXPECT_EQ(now.level, older.level);
  EXPECT_EQ(now.money, older.money);
}

TEST_F(RestoreFromCopy, WithNoSoundCopyTheGameStartsAnewAndSaysSo) {
  testing::TempDir folder("nimbrel-restore-run");
  damagedCopyOfPlayed(folder, 9);
  for (const std::string& copy : copies) {
    // Each copy keeps its name but holds plain text, so copies are still found and must be turned
    // down for what is in them.
    testing::writeBytes(folder.file(fs::path(copy).filename().string()), "not a copy");
  }
  const testing::ProcessResult started = startBriefly(folder.path());
  ASSERT_EQ(started.exitCode, 0) << started.output;
  EXPECT_NE(started.output.find("told the player: The save was damaged and no copy could be "
                                "used: the game starts anew"),
            std::string::npos)
      << started.output;
  EXPECT_EQ(progressIn(folder.file(platform::kSettingsFileName), scratch).level, 1);
}

}  // namespace
}  // namespace nimbrel
