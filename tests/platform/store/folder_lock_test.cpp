// One copy of the game per save, however the save is reached, and a lock file that is never
// followed out of the data folder.

#include "platform/store/folder_lock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/log.h"
#include "platform/store/data_folder.h"
#include "platform/store/sqlite_settings_store.h"
#include "support/file_bytes.h"
#include "support/save_blockers.h"
#include "support/temp_folder.h"

namespace nimbrel::platform {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

// The store is opened without a holdFile hook and closed on return, so the save exists before any
// FolderLock takes part and nothing still has it open.
void writeStore(const fs::path& path, int32_t level) {
  SqliteSettingsStore store(path.string());
  store.setInt("GameLevel", level);
  store.save();
}

// What a copy of the game does at start: the lock, then the store, which holds each file it
// opens through the lock.
SqliteStoreOptions heldBy(FolderLock& lock) {
  // The hook keeps a reference to the lock, so the lock must outlive any store opened with these
  // options. When holdSave returns false, the hook passes that on to the store.
  SqliteStoreOptions options;
  options.holdFile = [&lock](const std::string& path, bool write) {
    return lock.holdSave(path, write);
  };
  return options;
}

// Tries to lock the folder and returns the refusal's message, or an empty string if the lock was
// granted. A granted lock is released at once, so asking leaves nothing held. Both locks live in
// one process, so two FolderLock objects must exclude each other there just as two copies of the
// game would.
std::string inUse(const fs::path& folder) {
  try {
    const FolderLock lock(folder.string());
  } catch (const FolderInUse& e) {
    return e.what();
  }
  return "";
}

// The holder in these tests is the test process itself, so a message that names the holder must
// carry this pid.
const std::string kPid = "(process " + std::to_string(::getpid()) + ")";

// Folder "a" holds a save; folder "b" reaches the same file.
struct SharedSave {
  const char* name;
  // Runs when "a" already has its save and "b" is still an empty folder.
  std::function<void(const fs::path& root)> link;
  // When the message names the copy that holds the save: the lock file it finds held is the
  // second folder's or the save's own folder's.
  enum { Never, WhenAFirst, Always } namesHolder;
};

std::vector<SharedSave> sharedSaves() {
  // The lambdas below capture this string by value, because they are called after the function has
  // returned.
  const std::string db = kSettingsFileName;
  return {
      {"a link to the other folder's save",
       [db](const fs::path& root) { fs::create_symlink(root / "a" / db, root / "b" / db); },
       SharedSave::WhenAFirst},
      {"a relative link through ..",
       [db](const fs::path& root) { fs::create_symlink("../b/../a/" + db, root / "b" / db); },
       SharedSave::WhenAFirst},
      {"a link to a link to the save",
       [db](const fs::path& root) {
         // The middle link has another file name, so the save can be recognised only by following
         // both steps. Relative targets are resolved from the folder that holds the link.
         fs::create_directories(root / "c");
         fs::create_symlink("../a/" + db, root / "c" / "save.db");
         fs::create_symlink("../c/save.db", root / "b" / db);
       },
       SharedSave::WhenAFirst},
      {"a hard link",
       [db](const fs::path& root) { fs::create_hard_link(root / "a" / db, root / "b" / db); },
       SharedSave::Never},
      {"the folder a link to the other folder",
       [](const fs::path& root) {
         // remove deletes a folder only while it is empty, which "b" is at this point.
         fs::remove(root / "b");
         fs::create_directory_symlink("a", root / "b");
       },
       SharedSave::Always},
  };
}

TEST(FolderLock, ASaveReachedFromTwoFoldersIsOneCopysAloneWhicheverComesFirst) {
  Log::setQuiet(true);
  for (const SharedSave& c : sharedSaves()) {
    for (const bool aFirst : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (aFirst ? ", a first" : ", b first"));
      TempFolder root;
      fs::create_directories(root.path() / "a");
      fs::create_directories(root.path() / "b");
      // The save must exist before the link is made, since a hard link needs a file to point to.
      writeStore(root.path() / "a" / kSettingsFileName, 4);
      c.link(root.path());
      const fs::path first = root.path() / (aFirst ? "a" : "b");
      const fs::path second = root.path() / (aFirst ? "b" : "a");
      {
        const FolderLock held(first.string());
        // The second copy must be refused in both orders, so the hold has to lie on the save
        // itself: "a" knows nothing of the link in "b" that leads to its file.
        const std::string refused = inUse(second);
        EXPECT_NE(refused.find("in use by another copy of the game"), std::string::npos)
            << "the second copy was let in: '" << refused << "'";
        if (c.namesHolder == SharedSave::Always ||
            (c.namesHolder == SharedSave::WhenAFirst && aFirst)) {
          EXPECT_NE(refused.find(kPid), std::string::npos) << refused;
        }
      }
      // The first lock is gone here, so an empty answer also shows that the refused attempt left
      // no hold of its own behind.
      EXPECT_EQ(inUse(second), "") << "the lock outlived its holder";
    }
  }
}

TEST(FolderLock, TheFileAStoreMakesOrPutsInPlaceOfADamagedOneIsHeldToo) {
  Log::setQuiet(true);
  for (const bool damaged : {false, true}) {
    SCOPED_TRACE(damaged ? "a damaged save replaced" : "a new save made");
    TempFolder root;
    fs::create_directories(root.path() / "a");
    fs::create_directories(root.path() / "c");
    const fs::path save = root.path() / "a" / kSettingsFileName;
    // The lock is taken while this damaged file, or none at all, is in place. The file the store
    // puts there afterwards is a different one, which is held only if the store asks through the
    // hook.
    if (damaged) testing::writeBytes(save.string(), std::string(4096, 'x'));
    FolderLock held((root.path() / "a").string());
    SqliteSettingsStore store(save.string(), heldBy(held));
    store.setInt("GameLevel", 2);
    store.save();
    ASSERT_TRUE(store.saveProblem().empty());
    // Folder "c" has a lock file of its own, so nothing but a hold on the shared file can refuse
    // it.
    fs::create_hard_link(save, root.path() / "c" / kSettingsFileName);
    EXPECT_NE(inUse(root.path() / "c"), "") << "the store's new file is not held";
  }
}

TEST(FolderLock, CopiesThatOnlyReadASaveKeepOutACopyThatWouldWriteIt) {
  Log::setQuiet(true);
  TempFolder root;
  fs::create_directories(root.path() / "a");
  fs::create_directories(root.path() / "b");
  const fs::path save = root.path() / "a" / kSettingsFileName;
  writeStore(save, 4);
  fs::create_hard_link(save, root.path() / "b" / kSettingsFileName);
  // With the save read-only, both locks can hold it just for reading, and such holds may be
  // shared.
  fs::permissions(save, fs::perms::owner_read);
  testing::runAsAPlayerWould([&] {
    FolderLock a((root.path() / "a").string());
    {
      const FolderLock b((root.path() / "b").string());  // both only read: both may
      // The file becomes writable after both locks were taken, so what stands in the way of the
      // next call is the other copy's read hold and not the file's permissions.
      fs::permissions(save, fs::perms::owner_read | fs::perms::owner_write);
      EXPECT_FALSE(a.holdSave(save.string(), true)) << "it writes while another copy reads";
    }
    // The other reader is gone, so the read hold can now be raised to a write hold, which then
    // keeps "b" out altogether.
    EXPECT_TRUE(a.holdSave(save.string(), true));
    EXPECT_NE(inUse(root.path() / "b"), "");
  });
}

// What lies at the lock file's name; "victim" is someone's file outside the data folder.
struct LockFileCase {
  const char* name;
  std::function<void(const fs::path& root, const fs::path& lockFile)> put;
};

// The target "made" does not exist, so a lock that creates its file through the link would bring
// it into being. The FIFO is there because opening one in the ordinary way waits for the other
// end, which would hang the game at start.
std::vector<LockFileCase> lockFileCases() {
  return {
      {"a link to someone's file",
       [](const fs::path& root, const fs::path& lockFile) {
         fs::create_symlink(root / "victim", lockFile);
       }},
      {"a link that leads nowhere",
       [](const fs::path& root, const fs::path& lockFile) {
         fs::create_symlink(root / "made", lockFile);
       }},
      {"a hard link to someone's file",
       [](const fs::path& root, const fs::path& lockFile) {
         fs::create_hard_link(root / "victim", lockFile);
       }},
      {"a FIFO",
       [](const fs::path&, const fs::path& lockFile) { ::mkfifo(lockFile.c_str(), 0644); }},
  };
}

TEST(FolderLock, ALockFileThatIsNotTheGamesOwnIsNeverFollowedNorWrittenAndTheSaveStaysHeld) {
  Log::setQuiet(true);
  for (const LockFileCase& c : lockFileCases()) {
    SCOPED_TRACE(c.name);
    TempFolder root;
    const fs::path data = root.path() / "data";
    fs::create_directories(data);
    writeStore(data / kSettingsFileName, 4);
    const std::string notes = "someone's notes\n";
    // The victim is written before the case is set up, as the hard link needs it to exist.
    testing::writeBytes(root.file("victim"), notes);
    c.put(root.path(), data / kLockFileName);
    {
      const FolderLock held(data.string());
      // None of these lock files is usable as the game's own, so the second copy has to be stopped
      // by the hold on the save.
      EXPECT_NE(inUse(data), "") << "a second copy was let in";
    }
    // Checked after the lock is released, so a write made on release would be noticed as well.
    EXPECT_EQ(testing::readBytes(root.file("victim")), notes) << "the lock wrote through a link";
    EXPECT_FALSE(fs::exists(root.file("made"))) << "the lock made a file through a link";
  }
}

}  // namespace
}  // namespace nimbrel::platform
