/*
 * Lays files that are not its own at a settings store's path (another store's -wal or -shm, or
 * another program's database) and checks that the store moves them aside unchanged and never takes
 * over their data. OtherStore supplies the foreign journals, with level 77 and money 999999 as
 * telltale values, and each ForeignCase prepares a folder and names what must move and which level
 * must remain. The test then opens the store, writes, reopens and compares the folder with the
 * expectation; the last two cases expect nothing to move.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/base/clock.h"
#include "platform/base/log.h"
#include "platform/store/data_folder.h"
#include "platform/store/sqlite_settings_store.h"
#include "support/child_process.h"
#include "support/file_bytes.h"
#include "support/temp_folder.h"

namespace nimbrel::platform {
namespace {

namespace fs = std::filesystem;
using testing::readBytes;
using testing::TempFolder;

// A store with a level and money, closed as the game closes it: everything in its file.
void writeStore(const std::string& path, int32_t level, int64_t money) {
  SqliteSettingsStore store(path);
  store.setInt("GameLevel", level);
  store.setLong("Money", money);
  store.save();
}

// The same, but the process ends without closing the store, as a crash would: the last
// commits stay in its -wal file.
void writeStoreAndCrash(const std::string& path, int32_t level, int64_t money) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The store is never deleted, and _exit skips destructors and exit handlers, so no clean close
    // folds the -wal file back into the database.
    auto* store = new SqliteSettingsStore(path);
    store->setInt("GameLevel", level);
    store->setLong("Money", money);
    store->save();
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_TRUE(fs::file_size(path + "-wal") > 0) << "the crash left no -wal file";
}

// Another player's store that crashed, so its -wal and -shm files hold level 77.
struct OtherStore {
  // folder must stay declared before path, because members are initialised in that order and path
  // is built from it.
  TempFolder folder;
  std::string path = folder.file(kSettingsFileName);
  OtherStore() {
    // Level 70 reaches the database when the first store closes; 77 stays in the -wal file, so a
    // store that adopted that file would show 77 and 999999.
    writeStore(path, 70, 1);
    writeStoreAndCrash(path, 77, 999999);
  }
  void copy(const std::string& suffix, const std::string& to) const {
    fs::copy_file(path + suffix, to + suffix, fs::copy_options::overwrite_existing);
  }
};

struct ForeignCase {
  const char* name;
  std::function<void(const OtherStore&, const std::string& path)> prepare;
  std::vector<std::string> keptAside;  // suffixes of the files moved aside; "" the database
  int32_t level;                       // the level the store then has (0: a fresh store)
};

std::vector<ForeignCase> foreignCases() {
  return {
      {"another store's -wal beside a good store",
       [](const OtherStore& other, const std::string& path) {
         writeStore(path, 4, 634);
         other.copy("-wal", path);
       },
       {"-wal"},
       4},
      {"another store's -wal and -shm beside a good store",
       [](const OtherStore& other, const std::string& path) {
         writeStore(path, 4, 634);
         other.copy("-wal", path);
         other.copy("-shm", path);
       },
       {"-wal", "-shm"},
       4},
      {"another store's -wal over the store's own after a crash",
       [](const OtherStore& other, const std::string& path) {
         writeStore(path, 4, 634);
         // Level 4 is in the database and 5 only in the store's own -wal. Copying over that file
         // destroys the 5, so 4 is what can be recovered, and the -shm left by the crash no longer
         // matches and is moved too.
         writeStoreAndCrash(path, 5, 700);
         other.copy("-wal", path);
       },
       {"-wal", "-shm"},
       4},
      {"a -wal without its database",
       [](const OtherStore& other, const std::string& path) { other.copy("-wal", path); },
       {"-wal"},
       0},
      {"a -wal and -shm without their database",
       [](const OtherStore& other, const std::string& path) {
         other.copy("-wal", path);
         other.copy("-shm", path);
       },
       {"-wal", "-shm"},
       0},
      {"a -shm without its -wal beside a good store",
       [](const OtherStore& other, const std::string& path) {
         writeStore(path, 4, 634);
         other.copy("-shm", path);
       },
       {"-shm"},
       4},
      {"another program's database",
       [](const OtherStore&, const std::string& path) {
         // A valid SQLite file that another program made, so it is moved whole (the empty suffix)
         // and the store starts again at level 0.
         const auto made = testing::runSql(path,
                                           "CREATE TABLE scores (name TEXT, points INTEGER);"
                                           "INSERT INTO scores VALUES ('ace', 12);");
         ASSERT_EQ(made.exitCode, 0) << made.output;
       },
       {""},
       0},
      // What is the store's own stays and is used.
      {"the store's own -wal after a crash",
       [](const OtherStore&, const std::string& path) {
         writeStore(path, 4, 634);
         writeStoreAndCrash(path, 5, 700);
       },
       {},
       5},
      {"a new store's own -wal after a crash",
       [](const OtherStore&, const std::string& path) { writeStoreAndCrash(path, 6, 10); },
       {},
       6},
  };
}

std::vector<std::string> backupsIn(const TempFolder& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder.path())) {
    const std::string name = entry.path().filename().string();
    // Both marks are looked for, so a foreign file wrongly set aside as damaged also upsets the
    // comparison. Sorting is needed because a directory is listed in no set order.
    if (name.find(".foreign-") != std::string::npos || name.find(".damaged-") != std::string::npos)
      names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(SqliteSettingsStoreForeignFiles, AreKeptAsideUntouchedAndNeverAdopted) {
  const OtherStore other;
  // A fixed clock makes the backup's name predictable: this number of seconds since the Unix epoch
  // is, in UTC, the stamp in the name expected below.
  const FakeClock clock(1797933600.0);
  SqliteStoreOptions options;
  options.clock = &clock;
  for (const ForeignCase& c : foreignCases()) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const std::string path = folder.file(kSettingsFileName);
    c.prepare(other, path);
    std::map<std::string, std::string> original;
    // Read before the store opens, since opening moves these files away.
    for (const std::string& suffix : c.keptAside) original[suffix] = readBytes(path + suffix);

    Log::Capture log;
    {
      SqliteSettingsStore store(path, options);
      EXPECT_TRUE(store.persistent());
      EXPECT_EQ(store.getInt("GameLevel"), c.level);
      EXPECT_NE(store.getLong("Money"), 999999) << "the other store's money was adopted";
      store.setInt("After", 1);
      store.save();
    }
    SqliteSettingsStore reopened(path, options);
    EXPECT_EQ(reopened.getInt("After"), 1);

    const std::string backup = path + ".foreign-20261222T100000Z";
    std::vector<std::string> expected;
    for (const std::string& suffix : c.keptAside) {
      expected.push_back(fs::path(backup + suffix).filename().string());
      EXPECT_TRUE(readBytes(backup + suffix) == original[suffix])
          << "'" << suffix << "' was not kept as it was";
    }
    std::sort(expected.begin(), expected.end());
    // Checked after two opens, so it also shows that the second set nothing more aside.
    EXPECT_EQ(backupsIn(folder), expected);
    if (!c.keptAside.empty()) {
      EXPECT_TRUE(log.contains("'" + backup + c.keptAside.front() + "'"))
          << "no log line names the backup";
    }
  }
}

}  // namespace
}  // namespace nimbrel::platform
