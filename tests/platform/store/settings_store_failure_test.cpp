/*
 * Drives a SqliteSettingsStore whose file cannot be written, and checks that saved values can
 * still be read, that the store says why, and when the held saves may reach the file. Blocker
 * subclasses stand in the way (a lock, permissions or a size limit) and unblock() clears them
 * within the life of one store; the disk tests fill a small disk in a child process and report
 * back as text. The usual order is: write a sound save, block, open a store, save into the
 * obstacle, clear it, then reopen the file and compare.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/log.h"
#include "platform/store/data_folder.h"
#include "platform/store/sqlite_settings_store.h"
#include "support/child_process.h"
#include "support/save_blockers.h"
#include "support/temp_folder.h"

namespace nimbrel::platform {
namespace {

namespace fs = std::filesystem;
using testing::ChildProcess;
using testing::runAsAPlayerWould;
using testing::TempFolder;

// Something that keeps the store from writing, and its undoing.
struct Blocker {
  virtual ~Blocker() = default;
  virtual void unblock() = 0;
};

// Another program holding a lock on the file until it is killed: SQLite's write lock, or a
// lock on the whole file, SQLite's lock bytes with the rest, so that SQLite cannot even read it
// through its locks.
constexpr const char* kWriteLock =
    "import sqlite3, sys, time\n"
    "db = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
    "db.execute('BEGIN IMMEDIATE')\n"
    "print('locked', flush=True)\n"
    "time.sleep(120)\n";
// The file is opened 'r+' because an exclusive lockf needs a descriptor open for writing. With no
// length given, the lock runs from the start to the end of the file, however far it grows.
constexpr const char* kWholeFileLock =
    "import fcntl, sys, time\n"
    "f = open(sys.argv[1], 'r+')\n"
    "fcntl.lockf(f, fcntl.LOCK_EX)\n"
    "print('locked', flush=True)\n"
    "time.sleep(120)\n";

struct LockHolder final : Blocker {
  LockHolder(const std::string& path, const char* script = kWriteLock)
      : child({"python3", "-c", script, path}) {
    // The script prints only once it has the lock, so waiting here keeps a store from opening
    // before the file is blocked. Without flush=True the line could sit in Python's buffer through
    // the 120 seconds of sleep.
    EXPECT_TRUE(child.waitForOutput("locked")) << "the lock holder did not start";
  }
  void unblock() override {
    ::kill(child.pid(), SIGKILL);
    // The kernel drops the locks when the process ends, not when the signal is sent; waiting means
    // a retry right after unblock() finds them gone.
    child.wait();
  }
  ChildProcess child;
};

struct ReadOnlyFiles final : Blocker {
  ReadOnlyFiles(std::vector<std::string> paths, fs::perms perms) : paths(std::move(paths)) {
    for (const auto& p : this->paths) fs::permissions(p, perms);
  }
  // As a player would mend it: the files SQLite made beside it took the file's permissions.
  void unblock() override {
    std::error_code ec;
    for (const auto& p : paths) {
      // The empty suffix is the path itself. The error_code overload passes over names that do not
      // exist, such as a folder's path with -wal added, where the throwing one would end the test.
      for (const char* suffix : {"", "-wal", "-shm"}) {
        fs::permissions(p + suffix, fs::perms::owner_all, ec);
      }
    }
  }
  std::vector<std::string> paths;
};

// A file that cannot grow, as on a full disk.
struct NoRoom final : Blocker {
  explicit NoRoom(unsigned long bytes) : limit(bytes) {}
  void unblock() override { limit.lift(); }
  testing::FileSizeLimit limit;
};

struct BlockCase {
  const char* name;
  std::function<std::unique_ptr<Blocker>(const TempFolder&, const std::string& path)> block;
  std::string reason;
  bool knownAtOpen;  // the store can tell before it writes
};

std::vector<BlockCase> blockCases() {
  return {
      {"a write lock held by another program",
       [](const TempFolder&, const std::string& path) {
         return std::make_unique<LockHolder>(path);
       },
       "the save file is in use by another program", false},
      {"a lock another program held on the whole file from the start",
       [](const TempFolder&, const std::string& path) {
         return std::make_unique<LockHolder>(path, kWholeFileLock);
       },
       "the save file is in use by another program", true},
      {"a read-only file",
       [](const TempFolder&, const std::string& path) {
         return std::make_unique<ReadOnlyFiles>(std::vector<std::string>{path},
                                                fs::perms::owner_read);
       },
       "the save file is read-only", true},
      {"a read-only file in a read-only folder",
       [](const TempFolder& folder, const std::string& path) {
         return std::make_unique<ReadOnlyFiles>(
             std::vector<std::string>{path, folder.path().string()},
             fs::perms::owner_read | fs::perms::owner_exec);
       },
       "the save file is read-only", true},
      {"a file that cannot grow, as on a full disk",
       [](const TempFolder&, const std::string&) { return std::make_unique<NoRoom>(64 * 1024); },
       "the save file cannot be written (disk I/O error)", false},
  };
}

size_t linesWith(const Log::Capture& log, const std::string& text) {
  return static_cast<size_t>(
      std::count_if(log.lines().begin(), log.lines().end(),
                    [&](const std::string& line) { return line.find(text) != std::string::npos; }));
}

TEST(SqliteSettingsStoreBlocked, ReadsWhatIsThereKeepsSavesInMemoryAndWritesThemOnceItCan) {
  SqliteStoreOptions options;
  options.retryInterval = std::chrono::milliseconds(0);
  const std::string big(200 * 1024, 'x');  // larger than the full disk's room
  for (const BlockCase& c : blockCases()) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const std::string path = folder.file(kSettingsFileName);
    {
      SqliteSettingsStore store(path);
      store.setInt("GameLevel", 4);
      store.setLong("Money", 634);
      store.save();
    }
    // Permission bits do not hold back root, so the read-only cases mean something only when the
    // body runs as an ordinary user.
    runAsAPlayerWould([&] {
      std::unique_ptr<Blocker> blocker = c.block(folder, path);
      Log::Capture log;
      SqliteSettingsStore store(path, options);
      EXPECT_EQ(store.getInt("GameLevel"), 4) << "the progress in the file is read";
      EXPECT_EQ(store.getLong("Money"), 634);
      // A read-only file or a lock on the whole file shows at open. A plain write lock or a size
      // limit does not stop reading, so those cases expect an empty problem here and the reason
      // only after the first save.
      EXPECT_EQ(store.saveProblem(), c.knownAtOpen ? c.reason : "");

      // Money and Notes go into one failed save and GameLevel into the next, so the later retry
      // must write what two saves held, not just the last.
      store.setLong("Money", 700);
      store.setString("Notes", big);
      store.save();
      EXPECT_EQ(store.saveProblem(), c.reason);
      store.setInt("GameLevel", 5);
      store.save();
      store.retrySaving();
      EXPECT_EQ(store.saveProblem(), c.reason) << "still blocked";
      EXPECT_EQ(store.getLong("Money"), 700) << "what could not be written is still read";
      EXPECT_EQ(store.getInt("GameLevel"), 5);
      EXPECT_EQ(linesWith(log, "cannot save"), 1u) << "one line however often it fails";

      blocker->unblock();
      // No new save() comes before this retry: what it writes is what the earlier saves held in
      // memory.
      store.retrySaving();
      EXPECT_EQ(store.saveProblem(), "");
      EXPECT_EQ(linesWith(log, "works again"), 1u);
    });
    SqliteSettingsStore reopened(path);
    EXPECT_EQ(reopened.getInt("GameLevel"), 5);
    EXPECT_EQ(reopened.getLong("Money"), 700);
    EXPECT_TRUE(reopened.getString("Notes") == big) << "the large value was not kept whole";
    EXPECT_TRUE(SqliteSettingsStore::fileIsSound(path));
  }
}

TEST(SqliteSettingsStoreBlocked, SavesThatCouldNotBeWrittenAreWrittenWhenTheStoreCloses) {
  TempFolder folder;
  const std::string path = folder.file(kSettingsFileName);
  { SqliteSettingsStore create(path); }
  {
    auto holder = std::make_unique<LockHolder>(path);
    SqliteSettingsStore store(path);
    store.setLong("Money", 900);
    store.save();
    EXPECT_FALSE(store.saveProblem().empty());
    // The lock goes while the store is still open, and no call to save or retry follows, so
    // writing the 900 is left to the store's closing.
    holder->unblock();
    store.setLong("Money", 901);  // set but never saved: dropped
  }
  SqliteSettingsStore reopened(path);
  EXPECT_EQ(reopened.getLong("Money"), 900);
}

TEST(SqliteSettingsStoreBlocked, AStoreWithoutItsFileTellsWhyAndNeverWritesOverItLater) {
  TempFolder folder;
  const std::string path = folder.file("missing/settings.db");
  SqliteStoreOptions options;
  options.retryInterval = std::chrono::milliseconds(0);
  SqliteSettingsStore store(path, options);
  EXPECT_EQ(store.saveProblem(), "the save file cannot be opened");
  store.setInt("GameLevel", 1);
  store.save();
  // From here the path could be opened, so the checks below show that the store refuses by rule
  // and not because it still cannot.
  fs::create_directory(folder.file("missing"));
  store.retrySaving();
  EXPECT_EQ(store.getInt("GameLevel"), 1);
  EXPECT_FALSE(fs::exists(path)) << "values never read from a file are not written into it";
}

// What a run in a child process finds wrong, as lines; empty when all is well.
struct Findings {
  std::string text;
  // gtest failures recorded in a child process do not reach the parent's result, so failed checks
  // are gathered as text and returned.
  void check(bool ok, const std::string& what) {
    if (!ok) text += what + "\n";
  }
};

std::vector<std::string> filesWith(const fs::path& folder, const std::string& part) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.find(part) != std::string::npos) names.push_back(name);
  }
  return names;
}

void emptyTheDisk(const fs::path& folder) {
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    // rfind with position 0 matches only at the start of the name, so this tests for a prefix.
    // Only the filling files go; the store's own must survive, since the test reads them
    // afterwards.
    if (name == "filler" || name.rfind("inode-", 0) == 0) fs::remove(entry.path());
  }
}

struct FullDiskCase {
  const char* name;
  bool inodes;   // no inode left as well as no byte
  bool save;     // a save was there before the disk filled up
  bool doubled;  // the folder written with a leading "//"
};

TEST(SqliteSettingsStoreFullDisk, ReadsTheSaveCallsNothingDamagedAndWritesOnceThereIsRoom) {
  const std::vector<FullDiskCase> cases = {
      {"no byte left", false, true, false},
      {"no byte left, the folder written with a leading //", false, true, true},
      {"no inode left", true, true, false},
      {"no inode left, the folder written with a leading //", true, true, true},
      {"no byte left, a new store", false, false, false},
      {"no inode left, a new store", true, false, true},
  };
  SqliteStoreOptions options;
  options.retryInterval = std::chrono::milliseconds(0);
  for (const FullDiskCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder mountPoint;
    const fs::path disk = mountPoint.path();
    bool unavailable = false;
    const std::string found = testing::onASmallDisk(
        disk.string(), 256, 64,
        [&] {
          Findings f;
          Log::setQuiet(true);
          const std::string real = (disk / kSettingsFileName).string();
          // += joins the strings as they are, so "/" and "/d/x" give "//d/x"; the / operator would
          // let the absolute right side replace the left and lose the extra slash.
          const std::string path = c.doubled ? (fs::path("/") += real).string() : real;
          if (c.save) {
            SqliteSettingsStore store(real);
            store.setInt("GameLevel", 4);
            store.setLong("Money", 634);
            store.save();
          }
          testing::fillDisk(disk.string(), c.inodes);
          // Each start is a new store on the same full disk. What one sets is lost when it goes,
          // so each must again find the level from the file, 4 or the default 0.
          for (int start = 1; start <= 3; ++start) {
            const std::string at = " (start " + std::to_string(start) + ")";
            SqliteSettingsStore store(path, options);
            f.check(store.getInt("GameLevel") == (c.save ? 4 : 0), "the level was not read" + at);
            f.check(store.saveProblem() == "the disk is full",
                    "the problem is '" + store.saveProblem() + "'" + at);
            store.setLong("Money", 700 + start);
            store.save();
            f.check(store.getLong("Money") == 700 + start, "what was saved is not read" + at);
          }
          f.check(filesWith(disk, ".damaged-").empty(), "a sound save was set aside as damaged");
          // filesWith matches part of a name, so this also catches a -wal or -shm left beside the
          // missing database.
          f.check(c.save || filesWith(disk, kSettingsFileName).empty(),
                  "a new store left a file behind");
          {
            SqliteSettingsStore store(path, options);
            store.setInt("GameLevel", 5);
            store.save();
            emptyTheDisk(disk);
            store.retrySaving();
            f.check(store.saveProblem().empty(), "saving does not work again once there is room");
          }
          SqliteSettingsStore reopened(real);
          f.check(reopened.getInt("GameLevel") == 5, "what was saved once there was room is lost");
          // The three starts set 701, 702 and 703 but could not write them, so the file must still
          // have the 634 from before, or nothing in a new store.
          f.check(reopened.getLong("Money") == (c.save ? 634 : 0), "the money changed");
          f.check(SqliteSettingsStore::fileIsSound(real), "the save is not sound");
          return f.text;
        },
        unavailable);
    // When no small disk can be set up, the returned text is the reason and serves as the skip
    // message; it is not a finding.
    if (unavailable) GTEST_SKIP() << found;
    EXPECT_EQ(found, "");
  }
}

TEST(SqliteSettingsStoreFullDisk, TheStoresOwnJournalNeverFillsTheLastRoomOfADisk) {
  TempFolder mountPoint;
  const fs::path disk = mountPoint.path();
  bool unavailable = false;
  const std::string found = testing::onASmallDisk(
      disk.string(), 256, 64,
      [&] {
        Findings f;
        Log::setQuiet(true);
        const std::string path = (disk / kSettingsFileName).string();
        SqliteSettingsStore store(path);
        store.setInt("GameLevel", 4);
        store.save();
        testing::fillDisk(disk.string(), false);
        fs::resize_file(disk / "filler", fs::file_size(disk / "filler") - 48 * 1024);
        // Each commit adds a page to the -wal file; the room left holds about ten.
        for (int kill = 1; kill <= 300; ++kill) {
          // 300 commits at a page each would need about thirty times the room there is, so they
          // can succeed only if the journal is written back and used again rather than left to
          // grow.
          store.setInt("Kills", kill);
          store.save();
          if (!store.saveProblem().empty()) {
            f.check(false, "commit " + std::to_string(kill) + ": " + store.saveProblem());
            break;
          }
        }
        SqliteSettingsStore reopened(path);
        f.check(reopened.getInt("Kills") == 300, "the last commits are not in the file");
        return f.text;
      },
      unavailable);
  if (unavailable) GTEST_SKIP() << found;
  EXPECT_EQ(found, "");
}

}  // namespace
}  // namespace nimbrel::platform
