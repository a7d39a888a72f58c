/*
 * Checks the numbered copies kept beside a save and how a damaged save is brought back from them.
 * Some tests call SaveCopies directly, with stores that make no copies, so that the test decides
 * what each copy holds. Others let the store copy its own commits, damage the file and reopen it,
 * as recovery happens when a store is opened. The amount under "Money" tells the copies apart, so
 * reading it shows which one was kept or restored. The last test kills a process again and again
 * while it is copying and checks what remains.
 */
#include "platform/store/save_copies.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/clock.h"
#include "platform/base/log.h"
#include "platform/store/data_folder.h"
#include "platform/store/sqlite_settings_store.h"
#include "support/child_process.h"
#include "support/file_bytes.h"
#include "support/save_damage.h"
#include "support/temp_folder.h"

namespace nimbrel::platform {
namespace {

namespace fs = std::filesystem;

using testing::damageRows;
using testing::readBytes;
using testing::TempFolder;
using testing::writeBytes;

// A store that makes no copies of its own, so the test alone decides when one is made.
SqliteStoreOptions noCopies() {
  SqliteStoreOptions o;
  o.keptCopies = 0;
  return o;
}

// Opens, commits and closes within the call, so a copy made afterwards sees this amount with no
// store left open.
void saveMoney(const std::string& path, int64_t money) {
  SqliteSettingsStore store(path, noCopies());
  store.setLong("Money", money);
  store.save();
}

// What a copy holds, read from a duplicate so that opening it changes nothing of the copy.
int64_t moneyIn(const std::string& copy, const TempFolder& scratch) {
  const std::string duplicate = scratch.file("read.db");
  // The duplicate's name is used again on every call, and copy_file fails if its target already
  // exists.
  fs::remove(duplicate);
  fs::copy_file(copy, duplicate);
  SqliteSettingsStore store(duplicate, noCopies());
  // The fallback of -1 keeps a missing amount apart from any the tests save.
  return store.getLong("Money", -1);
}

std::vector<std::string> filesIn(const TempFolder& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder.path())) {
    names.push_back(e.path().filename().string());
  }
  // A directory is listed in no fixed order, so the names are sorted before they are compared.
  std::sort(names.begin(), names.end());
  return names;
}

// The standard fixes the sequence of mt19937, so a seed gives the same bytes on every run and a
// failure can be repeated.
std::string randomBytes(size_t count, uint32_t seed) {
  std::mt19937 random(seed);
  std::string bytes(count, '\0');
  for (char& b : bytes) b = static_cast<char>(random() & 0xff);
  return bytes;
}

TEST(SaveCopies, KeepsTheNewestCopiesAndDropsTheOldest) {
  TempFolder folder;
  TempFolder scratch;
  const std::string path = folder.file(kSettingsFileName);
  SaveCopies copies(path, 3);
  // Five copies with room for three leave numbers 5, 4 and 3, newest first. Numbers go on rising
  // and are not reused after the oldest are dropped.
  for (int64_t money = 1; money <= 5; ++money) {
    saveMoney(path, money * 100);
    EXPECT_EQ(copies.make(), path + ".copy-" + std::to_string(money));
  }
  const std::vector<std::string> kept = copies.copies();
  ASSERT_EQ(kept, (std::vector<std::string>{path + ".copy-5", path + ".copy-4", path + ".copy-3"}));
  for (size_t i = 0; i < kept.size(); ++i) {
    EXPECT_TRUE(SaveCopies::isSound(kept[i], SaveCopies::storeIdOf(path))) << kept[i];
    // Index 0 is copy 5 with 500, and index 2 is copy 3 with 300.
    EXPECT_EQ(moneyIn(kept[i], scratch), int64_t(500 - 100 * i)) << kept[i];
  }
  std::vector<std::string> names = filesIn(folder);
  // SQLite may leave these side files next to a database it has opened, so they say nothing about
  // leftovers of copying. A temporary copy with any other ending still shows in the comparison.
  std::erase_if(names,
                [](const std::string& n) { return n.ends_with("-wal") || n.ends_with("-shm"); });
  EXPECT_EQ(names, (std::vector<std::string>{"settings.db", "settings.db.copy-3",
                                             "settings.db.copy-4", "settings.db.copy-5"}))
      << "no temporary file stays behind";
}

TEST(SaveCopies, TheStoreCopiesItsCommitsAndRestoresTheLastCopyOfADamagedSave) {
  TempFolder folder;
  const std::string path = folder.file(kSettingsFileName);
  // The number of seconds falls on 10:00:00 UTC, which is the time in the name of the damaged file
  // checked below. The options keep a pointer to the clock, so it is declared before the stores
  // that use it.
  const FakeClock clock(1797933600.0);
  SqliteStoreOptions options;
  options.clock = &clock;
  options.copyInterval = std::chrono::milliseconds(0);
  Log::Capture log;
  {
    SqliteSettingsStore store(path, options);
    EXPECT_EQ(store.recovery(), SettingsStore::Recovery::None);
    for (const char* key : {"GameLevel", "VantorLevel", "OrbLevel", "EarningsLevel"})
      store.setInt(key, 7);
    store.setLong("Money", 4321);
    store.save();
  }  // closing makes the copy the last commit asked for
  ASSERT_EQ(SaveCopies(path).copies(), std::vector<std::string>{path + ".copy-1"});
  damageRows(path, 3, 1);
  // Makes sure that the damage is noticeable at all; otherwise the rest would pass through an
  // ordinary opening.
  ASSERT_FALSE(SqliteSettingsStore::fileIsSound(path));
  {
    SqliteSettingsStore store(path, options);
    EXPECT_EQ(store.recovery(), SettingsStore::Recovery::Restored);
    EXPECT_EQ(store.getInt("GameLevel"), 7);
    EXPECT_EQ(store.getLong("Money"), 4321);
    // Writing after the restore and opening a third time shows that the store went on with the
    // real save and not with the copy.
    store.setLong("Money", 5000);
    store.save();
  }
  EXPECT_TRUE(fs::exists(path + ".damaged-20261222T100000Z")) << "the damaged file is kept aside";
  EXPECT_TRUE(log.contains("restored the copy '" + path + ".copy-1'"));
  SqliteSettingsStore again(path, options);
  EXPECT_EQ(again.recovery(), SettingsStore::Recovery::None);
  EXPECT_EQ(again.getLong("Money"), 5000) << "the restored save is written to as before";
}

TEST(SaveCopies, TheStoreCopiesAtOnceThenAtMostOncePerIntervalAndAgainAtClose) {
  TempFolder folder;
  TempFolder scratch;
  const std::string path = folder.file(kSettingsFileName);
  SqliteStoreOptions options;
  // An hour is far longer than the test runs, so no copy can fall due between the first commit and
  // the close.
  options.copyInterval = std::chrono::hours(1);
  {
    SqliteSettingsStore store(path, options);
    for (int64_t money = 1; money <= 50; ++money) {
      store.setLong("Money", money);
      store.save();
      // The first commit is copied at once; the others wait for the interval, or the close.
      const auto asked = std::chrono::steady_clock::now();
      // save() may return before its copy is made. Without this wait a later commit could get in
      // first, and copy 1 would hold more than the 1 expected below. The loop gives up after 20
      // seconds, and the list of copies is then checked anyway.
      while (money == 1 && !fs::exists(path + ".copy-1") &&
             std::chrono::steady_clock::now() - asked < std::chrono::seconds(20)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    }
  }
  const std::vector<std::string> kept = SaveCopies(path).copies();
  // Fifty commits give two copies: number 1 with the first amount and number 2, made at the close,
  // with the last.
  ASSERT_EQ(kept, (std::vector<std::string>{path + ".copy-2", path + ".copy-1"}));
  EXPECT_EQ(moneyIn(kept[0], scratch), 50) << "closing copies the last commit";
  EXPECT_EQ(moneyIn(kept[1], scratch), 1);
}

struct DamageCase {
  const char* name;
  std::function<void(const std::string& save)> damage;
};

TEST(SaveCopies, EveryKindOfDamageWithACopyBesideRestoresTheCopy) {
  const std::vector<DamageCase> cases = {
      {"truncated to half",
       [](const std::string& p) {
         const std::string bytes = readBytes(p);
         writeBytes(p, bytes.substr(0, bytes.size() / 2));
       }},
      {"random bytes", [](const std::string& p) { writeBytes(p, randomBytes(8192, 11)); }},
      {"empty beside a wal",
       [](const std::string& p) {
         // SQLite takes a file of no bytes for a new database, so the wal beside it is the one
         // sign that there was a save.
         writeBytes(p, "");
         writeBytes(p + "-wal", randomBytes(4096, 12));
       }},
      {"a page in the middle overwritten",
       [](const std::string& p) {
         std::string bytes = readBytes(p);
         // The whole-number divisions bring the offset to the start of a 4096-byte page. A file of
         // 9 pages gives 9 / 2 = 4, so the page at byte 16384 is overwritten.
         bytes.replace(bytes.size() / 4096 / 2 * 4096, 4096, std::string(4096, '\xff'));
         writeBytes(p, bytes);
       }},
      {"rows damaged", [](const std::string& p) { damageRows(p, 4, 13); }},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const std::string path = folder.file(kSettingsFileName);
    {
      // Default options are used here, so the store leaves a copy by the time it closes, which the
      // assertion after the block confirms.
      SqliteSettingsStore store(path);
      store.setInt("GameLevel", 40);
      store.setLong("Money", 98765);
      // The 400 rows hold 80,000 bytes of text, which spreads the save over many pages, so that
      // cutting it in half or hitting a middle page destroys real data.
      for (int i = 0; i < 400; ++i)
        store.setString("filler." + std::to_string(i), std::string(200, 'f'));
      store.save();
    }
    ASSERT_FALSE(SaveCopies(path).copies().empty());
    c.damage(path);
    Log::Capture log;
    SqliteSettingsStore store(path);
    EXPECT_EQ(store.recovery(), SettingsStore::Recovery::Restored);
    EXPECT_EQ(store.getInt("GameLevel"), 40);
    EXPECT_EQ(store.getLong("Money"), 98765);
  }
}

TEST(SaveCopies, ADamagedSaveWithNoCopyStartsAfresh) {
  TempFolder folder;
  const std::string path = folder.file(kSettingsFileName);
  // saveMoney uses a store that makes no copies, so there is nothing to restore from.
  saveMoney(path, 900);
  damageRows(path, 1, 2);
  Log::Capture log;
  SqliteSettingsStore store(path);
  EXPECT_EQ(store.recovery(), SettingsStore::Recovery::StartedAfresh);
  // The old amount is gone, but the new save is a real file again and later changes are kept.
  EXPECT_FALSE(store.hasKey("Money"));
  EXPECT_TRUE(store.persistent());
}

struct BadCopyCase {
  const char* name;
  // Gets the path of the save as well, because one case turns the copy into a link to it.
  std::function<void(const std::string& copy, const std::string& save)> spoil;
};

// A file of another program, with a table of its own.
void otherDatabase(const std::string& file, const std::string& sql) {
  // The copy is removed first, so the SQL builds a new file and does not add its tables to the
  // store's.
  fs::remove(file);
  const testing::ProcessResult made = testing::runSql(file, sql);
  // In a helper a failed ASSERT returns from the helper alone. The failure is recorded, but the
  // calling test goes on.
  ASSERT_EQ(made.exitCode, 0) << made.output;
}

TEST(SaveCopies, ACopyThatIsNotSoundIsPassedOverForAnOlderOne) {
  const std::vector<BadCopyCase> cases = {
      {"truncated", [](const std::string& c,
                       const std::string&) { writeBytes(c, readBytes(c).substr(0, 1500)); }},
      {"random bytes",
       [](const std::string& c, const std::string&) { writeBytes(c, randomBytes(8192, 9)); }},
      {"rows damaged", [](const std::string& c, const std::string&) { damageRows(c, 1, 3); }},
      {"another program's database",
       [](const std::string& c, const std::string&) {
         otherDatabase(c, "CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT);");
       }},
      {"our table beside another",
       [](const std::string& c, const std::string&) {
         // The settings table has a fitting row, so a check for that table alone would accept the
         // file, and the restored amount would be 777777 in place of 100.
         otherDatabase(c,
                       "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, "
                       "value) WITHOUT ROWID; CREATE TABLE notes (text TEXT);"
                       "INSERT INTO settings VALUES ('Money', 'long', 777777);");
       }},
      {"another store's copy",
       [](const std::string& c, const std::string&) {
         std::string bytes = readBytes(c);
         // SQLite keeps a user version, high byte first, in bytes 60 to 63 of the file. Flipping
         // one bit there changes the id and leaves the database otherwise intact, so it is refused
         // for belonging to another store.
         bytes[63] = static_cast<char>(bytes[63] ^ 0x10);  // the low byte of the store id
         writeBytes(c, bytes);
       }},
      {"a journal beside it",
       [](const std::string& c, const std::string&) { writeBytes(c + "-journal", "x"); }},
      {"a folder",
       [](const std::string& c, const std::string&) { fs::remove(c), fs::create_directory(c); }},
      {"a link to the save",
       [](const std::string& c, const std::string& save) {
         // When isSound is asked, the link still leads to a sound save with the right id, so it
         // must be refused for being a link.
         fs::remove(c), fs::create_symlink(save, c);
       }},
  };
  for (const BadCopyCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    TempFolder scratch;
    const std::string path = folder.file(kSettingsFileName);
    SaveCopies copies(path);
    // Copy 1 holds 100 and copy 2 holds 200, so the 100 found at the end proves that the older
    // copy was used.
    saveMoney(path, 100);
    ASSERT_FALSE(copies.make().empty());
    saveMoney(path, 200);
    const std::string newest = copies.make();
    ASSERT_EQ(newest, path + ".copy-2");
    // The id is read while the save is still in place, since restore has no save left to take it
    // from.
    const uint32_t id = SaveCopies::storeIdOf(path);
    ASSERT_NE(id, 0u);
    c.spoil(newest, path);
    EXPECT_FALSE(SaveCopies::isSound(newest, id));

    // The damaged save has been moved aside by now.
    const std::string damaged = folder.file("damaged");
    fs::rename(path, damaged);
    // A wal left behind from the old save could be taken by SQLite as part of the file that is
    // restored under the same name.
    fs::remove(path + "-wal"), fs::remove(path + "-shm");
    Log::Capture log;
    EXPECT_EQ(copies.restore(id), path + ".copy-1");
    EXPECT_TRUE(log.contains("'" + newest + "' cannot be trusted"));
    EXPECT_EQ(moneyIn(path, scratch), 100);
    EXPECT_TRUE(SqliteSettingsStore::fileIsSound(path));
  }
}

TEST(SaveCopies, NoSoundCopyRestoresNothing) {
  TempFolder folder;
  const std::string path = folder.file(kSettingsFileName);
  SaveCopies copies(path);
  saveMoney(path, 100);
  const std::string copy = copies.make();
  const uint32_t id = SaveCopies::storeIdOf(path);
  fs::remove(path), fs::remove(path + "-wal"), fs::remove(path + "-shm");
  writeBytes(copy, randomBytes(4096, 4));
  // An unfinished copy with a higher number than the real one must not be considered, even when
  // nothing better is there.
  writeBytes(path + ".copy-9.tmp-1-0", "");
  Log::Capture log;
  EXPECT_EQ(copies.restore(id), "");
  EXPECT_FALSE(fs::exists(path)) << "nothing is put in place of the save";
}

// A child makes copies as fast as it can and is killed at a random moment, again and again: a
// copy with a name is always whole, and what a killed copy left is never taken for one.
TEST(SaveCopies, ACopyKilledHalfWayIsNeverTrustedAndIsCleanedUp) {
  TempFolder folder;
  TempFolder scratch;
  const std::string path = folder.file(kSettingsFileName);
  // The seed fixes the delays, but where a kill lands in the copying still depends on how the
  // system schedules the child.
  std::mt19937 random(19);
  int killedWithLeftovers = 0;
  int64_t lastMoney = 0;
  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // The child sends the amount of each copy it has finished through this pipe, so the test knows
    // what must be on disk after the kill.
    int reports[2];
    ASSERT_EQ(::pipe(reports), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(reports[0]);
      Log::setQuiet(true);
      // The store is opened after the fork, because an SQLite connection must not be carried into
      // a child process.
      SqliteSettingsStore store(path, noCopies());
      SaveCopies copies(path);
      // Counting goes on from the amount saved by the round before, so amounts rise across all
      // rounds.
      for (int64_t i = store.getLong("Money") + 1;; ++i) {
        store.setLong("Money", i);
        store.save();
        // The report is sent after make() has returned a name, so it never runs ahead of the copy.
        // A write this small enters a pipe whole, so a kill cannot leave half a number.
        if (!copies.make().empty() && ::write(reports[1], &i, sizeof i) != sizeof i) ::_exit(1);
      }
    }
    ::close(reports[1]);
    // Killed at a random moment once it has made a copy.
    int64_t reported = 0;
    // Waits for the first finished copy, so there is at least one to check however soon the kill
    // comes. If the child ends early, the read gets no bytes and the test fails here.
    ASSERT_EQ(::read(reports[0], &reported, sizeof reported), ssize_t(sizeof reported));
    // Waits for less than 60 milliseconds, during which the child goes on copying.
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 60000));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child that ended by itself was not interrupted in its work, so the round would prove
    // nothing.
    ASSERT_TRUE(WIFSIGNALED(status));
    // Reads the reports still in the pipe and keeps the last. The loop ends because the child is
    // dead and the test has closed its own writing end, so the read comes back empty.
    for (int64_t r; ::read(reports[0], &r, sizeof r) == sizeof r;) reported = r;
    ::close(reports[0]);

    const std::vector<std::string> names = filesIn(folder);
    killedWithLeftovers += std::any_of(names.begin(), names.end(), [](const std::string& n) {
      return n.find(".tmp-") != std::string::npos;
    });
    SaveCopies copies(path);
    const std::vector<std::string> kept = copies.copies();
    ASSERT_FALSE(kept.empty());
    // A kill can come after the new copy got its name and before the oldest was removed, which
    // leaves one too many for the time being.
    EXPECT_LE(kept.size(), 4u) << "at most one more than kept, while the oldest is dropped";
    for (const std::string& copy : kept) {
      EXPECT_TRUE(SaveCopies::isSound(copy, SaveCopies::storeIdOf(path))) << copy;
      EXPECT_EQ(copy.find(".tmp-"), std::string::npos);
    }
    const int64_t newest = moneyIn(kept.front(), scratch);
    // If 41 was the last report, the newest copy holds 41, or 42 when the kill came after the copy
    // was finished and before its report was sent.
    EXPECT_GE(newest, reported) << "a copy reported made is there";
    EXPECT_LE(newest, reported + 1) << "only the copy in flight may be missing from the reports";
    EXPECT_GT(newest, lastMoney) << "copies only move forward";
    lastMoney = newest;
  }
  // The next copy clears what the killed ones left.
  SaveCopies(path).make();
  // The scan covers the whole folder, so leftovers from any of the rounds would be found.
  for (const std::string& name : filesIn(folder)) {
    EXPECT_EQ(name.find(".tmp-"), std::string::npos) << name;
  }
  RecordProperty("rounds killed with a temporary copy left", killedWithLeftovers);
  // If no round had left a temporary file, the checks above would have passed without meeting an
  // interrupted copy.
  EXPECT_GT(killedWithLeftovers, 0) << "no kill came in the middle of a copy";
}

}  // namespace
}  // namespace nimbrel::platform
