#include <gtest/gtest.h>
#include <linux/capability.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/log.h"
#include "platform/store/data_folder.h"
#include "platform/store/sqlite_settings_store.h"
#include "support/child_process.h"
#include "support/temp_folder.h"

namespace nimbrel::platform {
namespace {

namespace fs = std::filesystem;
using testing::ChildProcess;
using testing::TempFolder;

// Root passes every permission check; a thread that gives up that power sees read-only files
// as any player would. Capabilities belong to a thread, so the rest of the process keeps them.
void runAsAPlayerWould(const std::function<void()>& body) {
  std::thread thread([&] {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (::syscall(SYS_capget, &header, data) == 0) {
      data[0].effective &=
          ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
      ::syscall(SYS_capset, &header, data);
    }
    body();
  });
  thread.join();
}

// Something that keeps the store from writing, and its undoing.
struct Blocker {
  virtual ~Blocker() = default;
  virtual void unblock() = 0;
};

// Another program holding the write lock until it is killed.
struct LockHolder final : Blocker {
  explicit LockHolder(const std::string& path)
      : child({"python3", "-c",
               "import sqlite3, sys, time\n"
               "db = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
               "db.execute('BEGIN IMMEDIATE')\n"
               "print('locked', flush=True)\n"
               "time.sleep(120)\n",
               path}) {
    EXPECT_TRUE(child.waitForOutput("locked")) << "the lock holder did not start";
  }
  void unblock() override {
    ::kill(child.pid(), SIGKILL);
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
      for (const char* suffix : {"", "-wal", "-shm"}) {
        fs::permissions(p + suffix, fs::perms::owner_all, ec);
      }
    }
  }
  std::vector<std::string> paths;
};

// A file size limit stands in for a full disk, which a test cannot make without mounting one:
// writes past it fail, though SQLite names the failure an I/O error rather than a full disk.
struct FileSizeLimit final : Blocker {
  explicit FileSizeLimit(rlim_t bytes) {
    ::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &saved);
    rlimit limit = saved;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() override { unblock(); }
  void unblock() override { ::setrlimit(RLIMIT_FSIZE, &saved); }
  rlimit saved{};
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
       [](const TempFolder&, const std::string&) {
         return std::make_unique<FileSizeLimit>(64 * 1024);
       },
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
    runAsAPlayerWould([&] {
      std::unique_ptr<Blocker> blocker = c.block(folder, path);
      Log::Capture log;
      SqliteSettingsStore store(path, options);
      EXPECT_EQ(store.getInt("GameLevel"), 4) << "the progress in the file is read";
      EXPECT_EQ(store.getLong("Money"), 634);
      EXPECT_EQ(store.saveProblem(), c.knownAtOpen ? c.reason : "");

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
  fs::create_directory(folder.file("missing"));
  store.retrySaving();
  EXPECT_EQ(store.getInt("GameLevel"), 1);
  EXPECT_FALSE(fs::exists(path)) << "values never read from a file are not written into it";
}

}  // namespace
}  // namespace nimbrel::platform
