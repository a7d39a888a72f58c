// However the path of a save is written, and whatever links lie on the way to it, the store
// opens the one file it names, and the files beside that file.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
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

void writeStore(const std::string& path, int32_t level) {
  SqliteSettingsStore store(path);
  store.setInt("GameLevel", level);
  store.save();
}

// Walks the whole tree and returns full paths, since a wrong reading could set files aside in the
// decoy's folder as well as in the save's.
std::vector<std::string> setAside(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.find(".damaged-") != std::string::npos || name.find(".foreign-") != std::string::npos)
      names.push_back(entry.path().string());
  }
  return names;
}

// Runs from `folder`, and back where it was when it ends.
class InFolder {
 public:
  // The old folder is recorded before the change, as the initialiser runs ahead of the body. The
  // current folder belongs to the whole process, so leaving it changed would upset later relative
  // paths.
  explicit InFolder(const fs::path& folder) : was_(fs::current_path()) { fs::current_path(folder); }
  ~InFolder() { fs::current_path(was_); }
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;

 private:
  fs::path was_;
};

struct Spelling {
  const char* name;
  std::string folder;  // the save's real folder, under the test's folder
  // The path as written, from the test's folder; relative ones are opened from there.
  std::function<std::string(const fs::path& root)> written;
  std::string decoy = {};  // a folder with another save that a wrong reading would open
};

// Some names carry characters with a meaning in an SQLite URI: ? begins the parameters, # the
// fragment, and %41 stands for A, so e%41f read that way becomes the decoy eAf. Likewise file:x/
// would lead to the decoy x. In each case the store must take the name literally.
std::vector<Spelling> spellings() {
  const auto inFolder = [](std::string folder) {
    return [folder](const fs::path& root) { return (root / folder / kSettingsFileName).string(); };
  };
  return {
      {"plain", "save", inFolder("save")},
      {"a leading //", "save",
       [](const fs::path& root) {
         // An absolute path appended with += keeps its own slash, giving two at the front; the /
         // operator would drop the first.
         return (fs::path("/") += root / "save" / kSettingsFileName).string();
       }},
      {"doubled slashes inside", "save",
       [](const fs::path& root) { return root.string() + "//save//" + kSettingsFileName; }},
      {"dot and dot-dot", "save",
       [](const fs::path& root) {
         return root.string() + "/./save/../save/./" + kSettingsFileName;
       }},
      {"spaces", "my save", inFolder("my save")},
      {"unicode", "sauvegarde \u00e9t\u00e9 \u661f", inFolder("sauvegarde \u00e9t\u00e9 \u661f")},
      {"a question mark", "a?immutable=0&mode=rw", inFolder("a?immutable=0&mode=rw"), "a"},
      {"a hash", "b#c", inFolder("b#c"), "b"},
      {"a percent escape", "e%41f", inFolder("e%41f"), "eAf"},
      {"a relative path", "save",
       [](const fs::path&) { return std::string("save/") + kSettingsFileName; }},
      {"a relative path that reads as a URI", "file:x",
       [](const fs::path&) { return std::string("file:x/") + kSettingsFileName; }, "x"},
  };
}

// Keeps the store from writing while it lives, so it reads the file as it lies.
struct PathBlocker {
  const char* name;
  // body runs with the obstacle in place and run clears it before returning, so the test can write
  // afterwards.
  std::function<void(const fs::path& folder, const std::function<void()>& body)> run;
  std::string reason;
};

std::vector<PathBlocker> pathBlockers() {
  return {
      {"nothing", [](const fs::path&, const std::function<void()>& body) { body(); }, ""},
      {"no room to grow, as on a full disk",
       [](const fs::path&, const std::function<void()>& body) {
         // At 0 bytes not even the first page of a new -wal file can be written.
         testing::FileSizeLimit none(0);
         body();
       },
       "the save file cannot be written (disk I/O error)"},
      {"a read-only folder",
       [](const fs::path& folder, const std::function<void()>& body) {
         // Only the folder loses its write permission. That is enough to stop saving, because
         // SQLite has to make its -wal and -shm files there; the execute bit stays so that the
         // file can still be reached.
         fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
         testing::runAsAPlayerWould(body);
         // Given back outside the body, or the test's next store could not write.
         fs::permissions(folder, fs::perms::owner_all);
       },
       "the save file is read-only"},
  };
}

TEST(SqliteSettingsStorePaths, EverySpellingOpensTheOneFileItNamesAndNothingElse) {
  Log::setQuiet(true);
  for (const PathBlocker& blocker : pathBlockers()) {
    for (const Spelling& s : spellings()) {
      SCOPED_TRACE(std::string(s.name) + ", blocked by " + blocker.name);
      TempFolder root;
      fs::create_directories(root.path() / s.folder);
      const std::string real = (root.path() / s.folder / kSettingsFileName).string();
      writeStore(real, 7);
      if (!s.decoy.empty()) {
        fs::create_directories(root.path() / s.decoy);
        writeStore((root.path() / s.decoy / kSettingsFileName).string(), 3);
      }
      // Declared after root, so the process leaves the folder before TempFolder goes.
      const InFolder from(root.path());
      const std::string written = s.written(root.path());
      blocker.run(root.path() / s.folder, [&] {
        SqliteSettingsStore store(written);
        EXPECT_EQ(store.getInt("GameLevel"), 7);
        // Nothing has been set or saved, so the reason has to be known from opening alone.
        EXPECT_EQ(store.saveProblem(), blocker.reason);
      });
      EXPECT_EQ(setAside(root.path()), std::vector<std::string>{});
      {
        SqliteSettingsStore store(written);
        store.setInt("GameLevel", 8);
        store.save();
      }
      // Written through the spelling and read through the plain path: only if both name the same
      // file does 8 come back.
      SqliteSettingsStore reopened(real);
      EXPECT_EQ(reopened.getInt("GameLevel"), 8) << "another file was written";
      if (!s.decoy.empty()) {
        SqliteSettingsStore decoy((root.path() / s.decoy / kSettingsFileName).string());
        EXPECT_EQ(decoy.getInt("GameLevel"), 3) << "the decoy was written";
      }
    }
  }
}

// A store whose process ends without closing it, so its last commit stays in its -wal file.
void writeStoreAndCrash(const std::string& path, int32_t level) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // No delete, and _exit runs no destructors, so the store is left as a killed process would
    // leave it.
    auto* store = new SqliteSettingsStore(path);
    store->setInt("GameLevel", level);
    store->save();
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(fs::file_size(path + "-wal") > 0) << "the crash left no -wal file";
}

// A data folder "data" and, beside it, a folder "other" with a save at level 4.
struct LinkCase {
  const char* name;
  std::function<void(const fs::path& root)> prepare;
  int32_t level;        // what the store reads (0: nothing)
  std::string problem;  // why nothing set is kept, as the store says; empty when it writes
  // The file, from root, that then holds what is set, with SQLite's -wal file beside it.
  std::string where = {};
  std::vector<std::string> untouched = {};  // files, from root, that must keep their bytes
  std::vector<std::string> neverMade = {};  // files, from root, that must not come to be
};

std::vector<LinkCase> linkCases() {
  // Copied into each case that needs it, as the std::function objects outlive this function. The
  // relative link targets are read from the link's own folder: ../other/ in a link inside data
  // leads to other under root.
  const std::string db = kSettingsFileName;
  const std::string cannotOpen = "the save file cannot be opened";
  return {
      {"settings.db a link to another folder's save",
       [db](const fs::path& root) { fs::create_symlink("../other/" + db, root / "data" / db); }, 4,
       "", "other/" + db},
      // Each name of a file has its own -wal beside it: the save is read, never written.
      {"settings.db a hard link to another folder's save",
       [db](const fs::path& root) {
         fs::create_hard_link(root / "other" / db, root / "data" / db);
       },
       4,
       "the save file has other names (hard links)",
       "",
       {"other/" + db}},
      {"the data folder a link to another folder",
       [](const fs::path& root) {
         fs::remove(root / "data");
         fs::create_directory_symlink("other", root / "data");
       },
       4, "", "other/" + db},
      {"another save's -wal beside the target of a link",
       [db](const fs::path& root) {
         fs::create_directories(root / "third");
         writeStore((root / "third" / db).string(), 70);
         // Level 77 is only in third's -wal file. Copied beside the target in other, it must be
         // recognised as foreign there, so the level stays at the 4 of that database.
         writeStoreAndCrash((root / "third" / db).string(), 77);
         fs::copy_file(root / "third" / (db + "-wal"), root / "other" / (db + "-wal"));
         fs::create_symlink("../other/" + db, root / "data" / db);
       },
       4, "", "other/" + db},
      {"the save's own -wal beside the target of a link",
       [db](const fs::path& root) {
         // Here the -wal does belong to the target, with level 6, while the database behind it has
         // 4. A store that looked beside the link in data instead would miss it and read 4.
         writeStoreAndCrash((root / "other" / db).string(), 6);
         fs::create_symlink("../other/" + db, root / "data" / db);
       },
       6, "", "other/" + db},
      {"a link that leads nowhere",
       [db](const fs::path& root) {
         // The folder is there and only the file is missing, so an open that follows the link
         // could create it.
         fs::create_directories(root / "gone");
         fs::create_symlink("../gone/" + db, root / "data" / db);
       },
       0,
       cannotOpen,
       "",
       {},
       {"gone/" + db}},
      {"a -wal that is a link to another file",
       [db](const fs::path& root) {
         writeStore((root / "data" / db).string(), 4);
         // victim has a line of its own, so a journal written through the link would show as
         // changed bytes.
         std::ofstream(root / "victim") << "someone's notes\n";
         fs::create_symlink("../victim", root / "data" / (db + "-wal"));
       },
       4,
       "",
       "data/" + db,
       {"victim"}},
      {"a -wal and -shm that are links that lead nowhere",
       [db](const fs::path& root) {
         writeStore((root / "data" / db).string(), 4);
         // Both targets lie directly under root, where files can be made, so SQLite could create
         // them if it followed the links.
         fs::create_symlink("../made-wal", root / "data" / (db + "-wal"));
         fs::create_symlink("../made-shm", root / "data" / (db + "-shm"));
       },
       4,
       "",
       "data/" + db,
       {},
       {"made-wal", "made-shm"}},
      {"settings.db a link to a FIFO",
       [db](const fs::path& root) {
         ::mkfifo((root / "fifo").c_str(), 0644);
         // Opening a FIFO for reading normally waits for a writer, and here none comes, so the
         // store has to turn it down without waiting.
         fs::create_symlink("../fifo", root / "data" / db);
       },
       0, cannotOpen},
      {"settings.db a folder",
       [db](const fs::path& root) { fs::create_directory(root / "data" / db); }, 0, cannotOpen},
  };
}

TEST(SqliteSettingsStoreLinks,
     TheSaveAndTheFilesBesideItAreTheRealFilesAndNoLinkIsFollowedToMakeOne) {
  Log::setQuiet(true);
  for (const LinkCase& c : linkCases()) {
    SCOPED_TRACE(c.name);
    TempFolder root;
    fs::create_directories(root.path() / "data");
    fs::create_directories(root.path() / "other");
    // Each case starts with this save in other; prepare may then link to it, add to it or leave it
    // alone.
    writeStore((root.path() / "other" / kSettingsFileName).string(), 4);
    c.prepare(root.path());
    std::vector<std::string> before;
    // Taken after prepare, since that is what makes some of these files, and before the store
    // opens.
    for (const std::string& file : c.untouched)
      before.push_back(testing::readBytes(root.file(file)));
    const std::string path = root.file("data/" + std::string(kSettingsFileName));
    {
      SqliteSettingsStore store(path);
      EXPECT_EQ(store.getInt("GameLevel"), c.level);
      EXPECT_EQ(store.saveProblem(), c.problem);
      store.setInt("Marker", 99);
      store.save();
      if (c.problem.empty()) {
        // Looked for while the store is open: SQLite removes the -wal file when the last
        // connection closes cleanly.
        EXPECT_TRUE(fs::exists(root.file(c.where + "-wal"))) << "SQLite's -wal is elsewhere";
      }
    }
    if (c.problem.empty()) {
      // Opened by the path in where, past any link to the database, so 99 is found only if it went
      // into the real file.
      SqliteSettingsStore kept(root.file(c.where));
      EXPECT_EQ(kept.getInt("Marker"), 99) << "what was set went elsewhere";
      EXPECT_EQ(kept.getInt("GameLevel"), c.level);
    }
    for (size_t i = 0; i < c.untouched.size(); ++i) {
      EXPECT_EQ(testing::readBytes(root.file(c.untouched[i])), before[i])
          << "'" << c.untouched[i] << "' was written through a link";
    }
    for (const std::string& file : c.neverMade) {
      EXPECT_FALSE(fs::exists(root.file(file))) << "'" << file << "' was made through a link";
    }
  }
}

}  // namespace
}  // namespace nimbrel::platform
