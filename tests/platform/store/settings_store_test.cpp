/*
 * Runs one set of contract tests over both the in-memory store and the SQLite store, then tests
 * what needs a real file: reopening, rollback, a killed writer, two writers at once, tampered
 * rows, copies and damage. Test values travel as a variant whose order (int, long, bool, string)
 * is used as an index by put, read, kFallbacks and typeOfValue, so those must change together.
 * Many checks run twice, before and after save(), because a pending value and a committed one must
 * read alike. Where a test reopens a file in the same process, an inner scope closes the earlier
 * store first. The last tests cover how the data folder is chosen and created.
 */
#include "platform/store/settings_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "platform/base/clock.h"
#include "platform/base/log.h"
#include "platform/store/data_folder.h"
#include "platform/store/memory_settings_store.h"
#include "platform/store/sqlite_settings_store.h"
#include "support/child_process.h"
#include "support/file_bytes.h"
#include "support/temp_folder.h"

namespace nimbrel::platform {
namespace {

namespace fs = std::filesystem;

using testing::readBytes;
using testing::TempFolder;
using testing::writeBytes;

// The seed fixes the output: the standard specifies mt19937's sequence, so a damage case gets the
// same bytes on every run.
std::string randomBytes(size_t count, uint32_t seed) {
  std::mt19937 random(seed);
  std::string bytes(count, '\0');
  for (char& b : bytes) b = static_cast<char>(random() & 0xff);
  return bytes;
}

using Value = std::variant<int32_t, int64_t, bool, std::string>;

// The C++ type of the value picks the setter, so int32_t{7} and int64_t{7} store under different
// types although the number is equal.
void put(SettingsStore& store, const std::string& key, const Value& value) {
  switch (value.index()) {
    case 0:
      store.setInt(key, std::get<0>(value));
      break;
    case 1:
      store.setLong(key, std::get<1>(value));
      break;
    case 2:
      store.setBool(key, std::get<2>(value));
      break;
    default:
      store.setString(key, std::get<3>(value));
      break;
  }
}

// Reads `key` as the type of `fallback`, handing the fallback on.
Value read(const SettingsStore& store, const std::string& key, const Value& fallback) {
  // The fallback alone picks the getter, not what was stored, which lets a test read a key as a
  // type it was not written with.
  switch (fallback.index()) {
    case 0:
      return store.getInt(key, std::get<0>(fallback));
    case 1:
      return store.getLong(key, std::get<1>(fallback));
    case 2:
      return store.getBool(key, std::get<2>(fallback));
    default:
      return store.getString(key, std::get<3>(fallback));
  }
}

// Fallbacks of each type; every type has two so that a bool fallback cannot match by chance.
const std::vector<Value> kFallbacks = {
    int32_t{-4242}, int32_t{4243}, int64_t{-424242424242},  int64_t{424242424243},
    false,          true,          std::string("fallback"), std::string(),
};

// Covers the limits of both integer types and strings that are easy to mangle. The embedded NUL
// needs the explicit length 3, or the string would end after "a". The empty key and the key full
// of quotes and SQL must be treated as plain data. "int.zero" is also used by name in a later
// test.
const std::vector<std::pair<std::string, Value>> kValues = {
    {"int.zero", int32_t{0}},
    {"int.min", std::numeric_limits<int32_t>::min()},
    {"int.max", std::numeric_limits<int32_t>::max()},
    {"long.min", std::numeric_limits<int64_t>::min()},
    {"long.max", std::numeric_limits<int64_t>::max()},
    {"long.beyond-int", int64_t{1} << 40},
    {"bool.true", true},
    {"bool.false", false},
    {"string.empty", std::string()},
    {"string.utf8", std::string("Größe ✓ 日本")},
    {"string.nul", std::string("a\0b", 3)},
    {"string.long", std::string(100000, 'x')},
    {"", int32_t{5}},
    {"it's \"quoted\"; DROP TABLE settings;--", std::string("still here")},
};

// A fallback of the value's type that differs from it, so a missed read shows.
const Value& fallbackUnlike(const Value& value) {
  // kFallbacks holds two entries per type in variant order, so index * 2 is the first of the pair.
  // For int 0 that is entry 0, -4242, which differs and is returned. For false it is entry 4, also
  // false, so entry 5, true, is returned instead.
  const Value& first = kFallbacks[value.index() * 2];
  return first != value ? first : kFallbacks[value.index() * 2 + 1];
}

// Reads with a fallback unlike the expected value, so a getter that fails to find the key cannot
// pass by returning its fallback.
void expectAllValues(const SettingsStore& store) {
  for (const auto& [key, value] : kValues) {
    SCOPED_TRACE("key '" + key + "'");
    EXPECT_TRUE(store.hasKey(key));
    EXPECT_EQ(read(store, key, fallbackUnlike(value)), value);
  }
}

// Supplies the typed fixture with a store through open(), the one member that SettingsStoreTest
// needs from its parameter.
struct MemoryStores {
  std::unique_ptr<SettingsStore> open() { return std::make_unique<MemorySettingsStore>(); }
};

// Owns the folder as well as opening the store, so the file exists for as long as this object
// does.
struct SqliteStores {
  TempFolder folder;
  std::unique_ptr<SettingsStore> open() {
    return std::make_unique<SqliteSettingsStore>(folder.file(kSettingsFileName));
  }
};

// Runs each typed test once per entry in StoreKinds, with a newly opened store each time. Tests
// must write this->store because the base class depends on the template parameter.
template <typename Stores>
class SettingsStoreTest : public ::testing::Test {
 protected:
  // Must stay above store: members are built in order and destroyed in reverse, so the store is
  // opened from a finished Stores object and closed before its temporary folder goes.
  Stores stores;
  std::unique_ptr<SettingsStore> store = stores.open();
};

using StoreKinds = ::testing::Types<MemoryStores, SqliteStores>;
TYPED_TEST_SUITE(SettingsStoreTest, StoreKinds);

TYPED_TEST(SettingsStoreTest, EveryTypeRoundTripsBeforeAndAfterSave) {
  for (const auto& [key, value] : kValues) put(*this->store, key, value);
  {
    SCOPED_TRACE("pending");
    expectAllValues(*this->store);
  }
  this->store->save();
  {
    SCOPED_TRACE("saved");
    expectAllValues(*this->store);
  }
}

// Values are not converted between types, not even where it would be lossless, as from int 7 to
// long 7.
TYPED_TEST(SettingsStoreTest, ReadingAsAnotherTypeGivesTheFallback) {
  const Value written[] = {int32_t{7}, int64_t{7}, true, std::string("7")};
  for (const Value& value : written) {
    put(*this->store, "key", value);
    // The first pass reads the pending value. The save at the end of the loop body commits it, so
    // the second pass reads the same value as saved.
    for (int saved = 0; saved < 2; ++saved) {
      for (const Value& fallback : kFallbacks) {
        // Leaves the six fallbacks of the other three types for each written value.
        if (fallback.index() == value.index()) continue;
        SCOPED_TRACE("written type " + std::to_string(value.index()) + ", read type " +
                     std::to_string(fallback.index()) + (saved ? ", saved" : ", pending"));
        EXPECT_EQ(read(*this->store, "key", fallback), fallback);
      }
      EXPECT_EQ(read(*this->store, "key", fallbackUnlike(value)), value);
      this->store->save();
    }
  }
}

TYPED_TEST(SettingsStoreTest, MissingKeysGiveTheFallback) {
  this->store->setInt("present", 1);
  for (int saved = 0; saved < 2; ++saved) {
    EXPECT_FALSE(this->store->hasKey("absent"));
    // Keys are case-sensitive: "present" was set, "Present" was not.
    EXPECT_FALSE(this->store->hasKey("Present"));
    for (const Value& fallback : kFallbacks)
      EXPECT_EQ(read(*this->store, "absent", fallback), fallback);
    this->store->save();
  }
}

// Puts a pending value over a committed one, first of the same type and then of another.
TYPED_TEST(SettingsStoreTest, TheLatestSetWinsEvenAcrossTypes) {
  this->store->setInt("key", 1);
  this->store->save();
  this->store->setInt("key", 2);
  EXPECT_EQ(this->store->getInt("key"), 2);
  this->store->setString("key", "two");
  // The key now holds text, so neither the committed 1 nor the pending 2 may show through. The
  // fallback -1 differs from both.
  EXPECT_EQ(this->store->getInt("key", -1), -1);
  EXPECT_EQ(this->store->getString("key"), "two");
  this->store->save();
  EXPECT_EQ(this->store->getInt("key", -1), -1);
  EXPECT_EQ(this->store->getString("key"), "two");
}

using ValueType = SettingsStore::ValueType;

ValueType typeOfValue(const Value& value) {
  // Listed in the variant's order. Missing has no place here, since a Value always holds some
  // type.
  constexpr ValueType kByIndex[] = {ValueType::Int, ValueType::Long, ValueType::Bool,
                                    ValueType::Text};
  return kByIndex[value.index()];
}

TYPED_TEST(SettingsStoreTest, TypeOfNamesTheTypeOfTheLatestSet) {
  for (const auto& [key, value] : kValues) put(*this->store, key, value);
  for (int saved = 0; saved < 2; ++saved) {
    for (const auto& [key, value] : kValues) {
      SCOPED_TRACE("key '" + key + "'" + (saved ? ", saved" : ", pending"));
      EXPECT_EQ(this->store->typeOf(key), typeOfValue(value));
    }
    EXPECT_EQ(this->store->typeOf("absent"), ValueType::Missing);
    this->store->save();
  }
  // Starts with text because "int.zero" is a saved int, so each set in turn changes the type: to
  // text, long, bool and back to int.
  const Value overwrites[] = {std::string("5000"), int64_t{5000}, true, int32_t{5000}};
  for (const Value& value : overwrites) {
    put(*this->store, "int.zero", value);
    EXPECT_EQ(this->store->typeOf("int.zero"), typeOfValue(value));
  }
}

TEST(MemorySettingsStore, ShowsWhatSaveCommitted) {
  MemorySettingsStore store;
  store.setLong("coins", 10);
  EXPECT_FALSE(store.isCommitted("coins"));
  EXPECT_EQ(store.saveCount(), 0);
  store.save();
  EXPECT_TRUE(store.isCommitted("coins"));
  EXPECT_EQ(store.saveCount(), 1);

  store.setLong("coins", 20);
  store.setBool("fresh", true);
  // Setting a key again makes it uncommitted, even though an older committed value of 10 still
  // lies beneath the pending 20.
  EXPECT_FALSE(store.isCommitted("coins"));
  EXPECT_EQ(store.getLong("coins"), 20);
  // Discards both pending sets: "coins" goes back to the committed 10, and "fresh", which was
  // never saved, disappears.
  store.dropPending();
  EXPECT_TRUE(store.isCommitted("coins"));
  EXPECT_EQ(store.getLong("coins"), 10);
  EXPECT_FALSE(store.hasKey("fresh"));
  EXPECT_FALSE(store.isCommitted("absent"));
}

// With no file to copy, keepCopy() returns an empty name but still counts the call, so a test can
// tell that a copy was asked for.
TEST(MemorySettingsStore, CountsTheCopiesAskedForAndHasNoFile) {
  MemorySettingsStore store;
  EXPECT_EQ(store.copiesAsked(), 0);
  EXPECT_EQ(store.keepCopy(), "");
  EXPECT_EQ(store.keepCopy(), "");
  EXPECT_EQ(store.copiesAsked(), 2);
}

class SqliteSettingsStoreTest : public ::testing::Test {
 protected:
  // Declared before path, whose initializer uses it.
  TempFolder folder;
  const std::string path = folder.file(kSettingsFileName);
};

TEST_F(SqliteSettingsStoreTest, SavedValuesSurviveReopening) {
  {
    SqliteSettingsStore store(path);
    EXPECT_TRUE(store.persistent());
    for (const auto& [key, value] : kValues) put(store, key, value);
    store.save();
  }
  SqliteSettingsStore store(path);
  expectAllValues(store);
  // The soundness check runs here while a store still has the file open.
  EXPECT_TRUE(SqliteSettingsStore::fileIsSound(path));
}

TEST_F(SqliteSettingsStoreTest, SetsNotSavedAreRolledBackOnClose) {
  {
    SqliteSettingsStore store(path);
    store.setLong("coins", 100);
    store.save();
    store.setLong("coins", 200);
    store.setBool("unsaved", true);
    // The open store sees its own unsaved 200. Only closing without save() takes it back to 100.
    EXPECT_EQ(store.getLong("coins"), 200);
  }
  {
    SqliteSettingsStore store(path);
    EXPECT_EQ(store.getLong("coins"), 100);
    EXPECT_FALSE(store.hasKey("unsaved"));
    // Sets the rolled back key again and saves it this time, to show that the earlier rollback
    // does not stop later commits.
    store.setBool("unsaved", true);
    store.save();
  }
  SqliteSettingsStore store(path);
  EXPECT_TRUE(store.getBool("unsaved"));
}

// A child saves a rising counter and reports each number through a pipe until the parent kills it.
// The reopened file must then hold at least the last number reported.
TEST_F(SqliteSettingsStoreTest, TheLastReportedCommitSurvivesSigkill) {
  int reports[2];
  ASSERT_EQ(::pipe(reports), 0);
  // The child opens its own store after the fork, because an SQLite connection must not be carried
  // across one.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(reports[0]);
    SqliteSettingsStore store(path);
    for (int64_t i = 1;; ++i) {
      store.setLong("counter", i);
      store.save();
      // Reports only after save() has returned, so a number in the pipe stands for a finished
      // commit. _exit ends the child without running the test framework's code a second time.
      if (::write(reports[1], &i, sizeof i) != sizeof i) ::_exit(1);
    }
  }
  ::close(reports[1]);
  // The parent has closed its own write end above. Otherwise the pipe would never reach end of
  // file once the child is dead, and the draining loop below would hang.
  int64_t last = 0;
  auto readReport = [&] {
    int64_t value = 0;
    if (::read(reports[0], &value, sizeof value) != sizeof value) return false;
    last = value;
    return true;
  };
  const auto start = std::chrono::steady_clock::now();
  // Waits for at least 500 reports and at least 200 ms, so that the kill lands in the middle of
  // steady writing. It stops early if the child closes the pipe by exiting.
  while (last < 500 || std::chrono::steady_clock::now() - start < std::chrono::milliseconds(200)) {
    if (!readReport()) break;
  }
  ::kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Reports written before the kill may still sit in the pipe. Without draining them, last would
  // be too low and the upper bound below could fail.
  while (readReport()) {
  }
  ::close(reports[0]);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer ended early";
  ASSERT_GT(last, 0);

  SqliteSettingsStore store(path);
  // If the last report was 812, the file may hold 812, or 813 when the kill came between that save
  // and its report. It cannot hold 814, because the child sets that only after reporting 813.
  const int64_t found = store.getLong("counter", -1);
  EXPECT_GE(found, last);
  EXPECT_LE(found, last + 1) << "only the save in flight may be missing from the reports";
  EXPECT_TRUE(SqliteSettingsStore::fileIsSound(path));
}

// Writes from a child process; exits 0 when every set and save went through without an error.
[[noreturn]] void writeFromChild(const std::string& path, int id, int rounds, int startSignal) {
  char ignored;
  // Works as a starting gate: nobody writes to the pipe, so the read blocks until the last write
  // end is closed and then returns 0. Any other result exits with 3.
  if (::read(startSignal, &ignored, 1) != 0) ::_exit(3);
  // Created before the store and read after it has closed, so messages from opening and closing
  // count too.
  Log::Capture log;
  bool wrote = false;
  {
    SqliteSettingsStore store(path);
    const std::string own = "writer." + std::to_string(id);
    for (int i = 1; i <= rounds; ++i) {
      store.setLong(own, i);
      store.setLong("shared", i);
      // Pauses between the sets and the save on every 40th round, ten times in 400 rounds, so the
      // other process runs while this one has values pending.
      if (i % 40 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(30));
      store.save();
    }
    wrote = store.persistent() && store.getLong(own) == rounds;
  }
  // A write that met the other writer's lock may wait for a later one, but none is lost.
  ::_exit(wrote && !log.contains("lost") ? 0 : 1);
}

// Both children write a key of their own and one shared key. No set of either may be lost when
// their writes collide.
TEST_F(SqliteSettingsStoreTest, TwoProcessesWriteTheSameFile) {
  constexpr int kRounds = 400;
  int start[2];
  ASSERT_EQ(::pipe(start), 0);
  pid_t children[2];
  for (int id = 0; id < 2; ++id) {
    children[id] = ::fork();
    ASSERT_GE(children[id], 0);
    // The child closes its inherited write end, or the gate would never open. writeFromChild does
    // not return, so a child cannot go on to fork a sibling or run the checks below.
    if (children[id] == 0) {
      ::close(start[1]);
      writeFromChild(path, id, kRounds, start[0]);
    }
  }
  ::close(start[0]);
  ::close(start[1]);  // both writers start now
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer failed";
  }
  SqliteSettingsStore store(path);
  EXPECT_EQ(store.getLong("writer.0"), kRounds);
  EXPECT_EQ(store.getLong("writer.1"), kRounds);
  // Both writers set 400 last, so the result is the same whichever of them commits last.
  EXPECT_EQ(store.getLong("shared"), kRounds);
  EXPECT_TRUE(SqliteSettingsStore::fileIsSound(path));
}

// A real store with enough rows to span many pages.
// With no copies beside it: a damaged one then has nothing to be restored from.
void writeRealStore(const std::string& path) {
  SqliteStoreOptions options;
  options.keptCopies = 0;
  SqliteSettingsStore store(path, options);
  // The damage cases look for this value to tell whether the old contents survived.
  store.setLong("coins", 123456);
  // 400 values of 200 bytes make 80,000 bytes, which is more than 19 pages of 4096 bytes before
  // any overhead.
  for (int i = 0; i < 400; ++i)
    store.setString("filler." + std::to_string(i), std::string(200, 'f'));
  store.save();
}

constexpr size_t kPageSize = 4096;  // SQLite's default

// A real store with `length` bytes at `offset` into its middle page set to 0xff.
void overwriteMiddlePage(const std::string& path, size_t offset, size_t length) {
  writeRealStore(path);
  std::string bytes = readBytes(path);
  // The divisions round down to a page start: a file of 100,000 bytes has 24 full pages, so the
  // middle one starts at 12 * 4096 = 49152.
  const size_t middle = bytes.size() / kPageSize / 2 * kPageSize;
  // Replaces as many bytes as it removes, so the file keeps its size and only the contents are
  // wrong.
  bytes.replace(middle + offset, length, std::string(length, '\xff'));
  writeBytes(path, bytes);
}

// A row as another program or a hand edit could leave it: the type and value columns as SQL.
struct TamperedRow {
  // Both columns are pasted into the INSERT as they stand, so they carry their own SQL quotes:
  // "'5000'" is stored as text, "5000" as a number.
  const char* type;
  const char* value;
  ValueType expected;
  std::string text;  // what getString reads when the row counts as text
};

TEST_F(SqliteSettingsStoreTest, RowsNoGetterCanReadCountAsTextAndGetStringShowsThem) {
  // The int rows sit on both sides of the 32-bit limit: -2147483648 still fits, while -2147483649
  // and 3000000000 do not and count as text. The expected text of the blob is split in two
  // literals because \xff followed directly by B would be read as a single hex escape.
  const std::vector<TamperedRow> rows = {
      {"'long'", "'5000'", ValueType::Text, "5000"},
      {"'string'", "5000", ValueType::Text, "5000"},
      {"'int'", "3000000000", ValueType::Text, "3000000000"},
      {"'int'", "-2147483649", ValueType::Text, "-2147483649"},
      {"'int'", "-2147483648", ValueType::Int, ""},
      {"'long'", "2.5", ValueType::Text, "2.5"},
      {"'bool'", "'yes'", ValueType::Text, "yes"},
      {"'bool'", "2", ValueType::Bool, ""},
      {"'float'", "3", ValueType::Text, "3"},
      {"'int'", "NULL", ValueType::Text, ""},
      {"'long'", "x'41ff42'", ValueType::Text,
       "A\xff"
       "B"},
      {"'string'", "'plain'", ValueType::Text, "plain"},
      {"'long'", "42", ValueType::Long, ""},
  };
  { SqliteSettingsStore create(path); }
  // Opening and closing a store just above has created the settings table, so plain SQL can fill
  // it.
  std::string sql = "DELETE FROM settings;";
  for (size_t i = 0; i < rows.size(); ++i) {
    sql += "INSERT INTO settings VALUES ('row" + std::to_string(i) + "', " + rows[i].type + ", " +
           rows[i].value + ");";
  }
  const auto tampered = testing::runSql(path, sql);
  ASSERT_EQ(tampered.exitCode, 0) << tampered.output;
  SqliteSettingsStore store(path);
  for (size_t i = 0; i < rows.size(); ++i) {
    const std::string key = "row" + std::to_string(i);
    SCOPED_TRACE(std::string("type ") + rows[i].type + ", value " + rows[i].value);
    EXPECT_TRUE(store.hasKey(key));
    EXPECT_EQ(store.typeOf(key), rows[i].expected);
    const bool text = rows[i].expected == ValueType::Text;
    // The row holding NULL must give an empty string and not "fallback", as it counts as present
    // text.
    EXPECT_EQ(store.getString(key, "fallback"), text ? rows[i].text : "fallback");
    // No row holds -7, so any other result means that the getter read the stored value. Only the
    // row of the matching type may do so.
    EXPECT_EQ(store.getLong(key, -7) != -7, rows[i].expected == ValueType::Long);
    EXPECT_EQ(store.getInt(key, -7) != -7, rows[i].expected == ValueType::Int);
    EXPECT_EQ(store.getBool(key, false), rows[i].expected == ValueType::Bool);
  }
}

TEST_F(SqliteSettingsStoreTest, KeepCopyWritesTheCommittedStoreBesideItUnderAFreshName) {
  // Fixes the time in the file name: 1797933600 seconds after the epoch is 2026-12-22 10:00:00
  // UTC.
  const FakeClock clock(1797933600.0);
  SqliteStoreOptions options;
  options.clock = &clock;
  SqliteSettingsStore store(path, options);
  store.setLong("Money", 5000);
  store.save();
  store.setLong("Money", 1);  // pending: the copy keeps what was on disk
  const std::string first = store.keepCopy();
  EXPECT_EQ(first, path + ".repaired-20261222T100000Z");
  store.setInt("GameLevel", 4);
  store.save();
  const std::string second = store.keepCopy();
  // The clock has not moved, so the plain name is taken and the second copy gets a number instead
  // of replacing the first.
  EXPECT_EQ(second, first + "-2");
  {
    SqliteSettingsStore copy(first);
    EXPECT_EQ(copy.getLong("Money"), 5000);
    EXPECT_FALSE(copy.hasKey("GameLevel"));
  }
  {
    SqliteSettingsStore copy(second);
    // The save before the second copy committed the pending 1 along with GameLevel.
    EXPECT_EQ(copy.getLong("Money"), 1);
    EXPECT_EQ(copy.getInt("GameLevel"), 4);
  }
  EXPECT_EQ(store.getLong("Money"), 1) << "the store itself is untouched";
  EXPECT_TRUE(SqliteSettingsStore::fileIsSound(first));
}

TEST_F(SqliteSettingsStoreTest, KeepCopyOfAStoreWithoutAFileIsEmpty) {
  Log::Capture log;
  // The parent folder does not exist, so the store works without a file. The last check shows that
  // it does not create that folder either.
  SqliteSettingsStore store(folder.file("missing/settings.db"));
  ASSERT_FALSE(store.persistent());
  store.setInt("GameLevel", 3);
  store.save();
  EXPECT_EQ(store.keepCopy(), "");
  EXPECT_FALSE(fs::exists(folder.file("missing")));
}

struct DamageCase {
  const char* name;
  // Runs in an empty folder and leaves the file, with any files beside it, as the store will find
  // them.
  std::function<void(const std::string& path)> prepare;
  bool damaged;      // the store must move the file aside
  bool keepsValues;  // the values of writeRealStore must still be there
};

// An empty file alone is not damage, since SQLite takes it for an empty database, but with a WAL
// beside it it must be moved aside. Garbage beside a valid store must cost no values. The last
// case starts at offset 8 because the header of an SQLite leaf page is 8 bytes long and is
// followed by 2-byte cell pointers: 8 bytes of 0xff spoil four pointers and leave the header
// readable.
std::vector<DamageCase> damageCases() {
  return {
      {"empty file", [](const std::string& p) { writeBytes(p, ""); }, false, false},
      {"empty file with a wal beside",
       [](const std::string& p) {
         writeBytes(p, "");
         writeBytes(p + "-wal", randomBytes(4096, 7));
       },
       true, false},
      {"truncated to half",
       [](const std::string& p) {
         // The first half keeps a valid SQLite header, so the damage shows only in the missing
         // pages.
         writeRealStore(p);
         const std::string bytes = readBytes(p);
         writeBytes(p, bytes.substr(0, bytes.size() / 2));
       },
       true, false},
      {"random bytes", [](const std::string& p) { writeBytes(p, randomBytes(8192, 1)); }, true,
       false},
      {"png image",
       [](const std::string& p) {
         // The length 20 is given because the literal contains NUL bytes, at which it would
         // otherwise be cut off.
         writeBytes(
             p, std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10", 20) + randomBytes(500, 2));
       },
       true, false},
      {"text file", [](const std::string& p) { writeBytes(p, "volume=7\nmusic=on\n"); }, true,
       false},
      {"random bytes with a wal beside",
       [](const std::string& p) {
         writeBytes(p, randomBytes(4096, 3));
         writeBytes(p + "-wal", randomBytes(4096, 4));
       },
       true, false},
      {"valid store with a garbage wal",
       [](const std::string& p) {
         writeRealStore(p);
         writeBytes(p + "-wal", randomBytes(8192, 5));
       },
       false, true},
      {"valid store with a garbage rollback journal",
       [](const std::string& p) {
         writeRealStore(p);
         writeBytes(p + "-journal", randomBytes(8192, 6));
       },
       false, true},
      {"page in the middle overwritten",
       [](const std::string& p) { overwriteMiddlePage(p, 0, kPageSize); }, true, false},
      {"cell pointers of a page in the middle overwritten",
       [](const std::string& p) { overwriteMiddlePage(p, 8, 8); }, true, false},
  };
}

// Every file of the store ("settings.db", "settings.db-wal", ...) by its suffix.
std::map<std::string, std::string> storeFiles(const TempFolder& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(folder.path())) {
    const std::string name = entry.path().filename().string();
    // The rfind call tests for a prefix. Backups share that prefix and are left out.
    // "settings.db-wal" is stored under "-wal" and the main file under an empty suffix.
    if (name.rfind(kSettingsFileName, 0) == 0 && name.find(".damaged") == std::string::npos) {
      files[name.substr(std::string(kSettingsFileName).size())] = readBytes(entry.path().string());
    }
  }
  return files;
}

// Returns only the main file of each backup: its -wal, -shm and -journal companions are skipped,
// so one damaged store counts once.
std::vector<std::string> backupsIn(const TempFolder& folder) {
  std::vector<std::string> backups;
  for (const auto& entry : fs::directory_iterator(folder.path())) {
    const std::string name = entry.path().filename().string();
    if (name.find(".damaged-") != std::string::npos && name.find("-wal") == std::string::npos &&
        name.find("-shm") == std::string::npos && name.find("-journal") == std::string::npos) {
      backups.push_back(entry.path().string());
    }
  }
  // A directory is listed in no particular order, so sorting makes the result comparable.
  std::sort(backups.begin(), backups.end());
  return backups;
}

// Both names must be in the same line. The quotes matter: a backup's path begins with the store's
// path, so without them the backup's name alone would match both.
bool someLineNames(const Log::Capture& log, const std::string& a, const std::string& b) {
  return std::any_of(log.lines().begin(), log.lines().end(), [&](const std::string& line) {
    return line.find("'" + a + "'") != std::string::npos &&
           line.find("'" + b + "'") != std::string::npos;
  });
}

TEST(SqliteSettingsStoreDamage, DamagedFilesAreMovedAsideAndAFreshStoreWorks) {
  const FakeClock clock(1797933600.0);
  SqliteStoreOptions options;
  options.clock = &clock;
  for (const DamageCase& c : damageCases()) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const std::string path = folder.file(kSettingsFileName);
    c.prepare(path);
    // Taken before a store touches the folder, to compare the backup with byte for byte.
    const auto original = storeFiles(folder);
    // Starts after prepare, so that messages from building the damaged file do not count.
    Log::Capture log;
    {
      SqliteSettingsStore store(path, options);
      EXPECT_TRUE(store.persistent());
      if (c.keepsValues) {
        EXPECT_EQ(store.getLong("coins"), 123456);
      }
      store.setLong("after", 7);
      store.save();
    }
    {
      // The second opening must accept the file that the first left behind. Were it moved aside
      // again, "after" would be gone and there would be more than one backup.
      SqliteSettingsStore store(path, options);
      EXPECT_EQ(store.getLong("after"), 7);
      if (c.keepsValues) {
        EXPECT_EQ(store.getLong("coins"), 123456);
      }
    }
    EXPECT_TRUE(SqliteSettingsStore::fileIsSound(path));

    const auto backups = backupsIn(folder);
    if (!c.damaged) {
      EXPECT_TRUE(backups.empty());
      continue;
    }
    const std::string backup = path + ".damaged-20261222T100000Z";
    ASSERT_EQ(backups, std::vector<std::string>{backup});
    // Companion files move along with the main one: what was "-wal" beside the store must now be
    // the backup's name plus "-wal", unchanged.
    for (const auto& [suffix, bytes] : original) {
      EXPECT_EQ(readBytes(backup + suffix), bytes) << "backup of '" << suffix << "' differs";
    }
    EXPECT_FALSE(SqliteSettingsStore::fileIsSound(backup));
    EXPECT_TRUE(someLineNames(log, path, backup)) << "no log line names both files";
  }
}

// The clock stands still, so the three backups fall in the same second and would share a name if
// the store did not pick a free one.
TEST(SqliteSettingsStoreDamage, AnEarlierBackupIsNeverOverwritten) {
  const FakeClock clock(1797933600.0);
  SqliteStoreOptions options;
  options.clock = &clock;
  TempFolder folder;
  const std::string path = folder.file(kSettingsFileName);
  const std::string contents[] = {"first damage", "second damage", "third damage"};
  for (const std::string& text : contents) {
    // Overwrites the fresh store that the previous round created and closed at this path.
    writeBytes(path, text);
    SqliteSettingsStore store(path, options);
    EXPECT_TRUE(store.persistent());
  }
  const auto backups = backupsIn(folder);
  ASSERT_EQ(backups.size(), 3u);
  std::vector<std::string> kept;
  for (const auto& backup : backups) kept.push_back(readBytes(backup));
  std::sort(kept.begin(), kept.end());
  // Compares by content, not by file name. The three texts are already in alphabetical order, so
  // they match the sorted list as they are.
  EXPECT_EQ(kept, std::vector<std::string>(std::begin(contents), std::end(contents)));
}

TEST(SqliteSettingsStoreDamage, AFileThatCannotBeOpenedLeavesAWorkingStoreInMemory) {
  TempFolder folder;
  const std::string inMissingFolder = folder.file("missing/settings.db");
  const std::string aFolder = folder.file("folder.db");
  fs::create_directory(aFolder);
  // Two ways for opening to fail: the parent folder is missing, or the path is itself a folder.
  for (const std::string& path : {inMissingFolder, aFolder}) {
    SCOPED_TRACE(path);
    Log::Capture log;
    SqliteSettingsStore store(path);
    EXPECT_FALSE(store.persistent());
    store.setString("name", "pilot");
    store.save();
    EXPECT_EQ(store.getString("name"), "pilot");
    EXPECT_TRUE(log.contains("'" + path + "'"));
    EXPECT_TRUE(backupsIn(folder).empty()) << "a file that could not be opened is not damaged";
  }
  EXPECT_TRUE(fs::is_directory(aFolder));
}

TEST(DataFolder, TheOverrideIsCreatedWithItsParents) {
  TempFolder folder;
  const std::string dir = folder.file("a/b/c");
  EXPECT_EQ(resolveDataFolder(dir), dir);
  EXPECT_TRUE(fs::is_directory(dir));
  EXPECT_EQ(resolveDataFolder(dir), dir) << "an existing folder is fine";
}

TEST(DataFolder, AnOverrideThatCannotBeCreatedThrowsNamingIt) {
  TempFolder folder;
  const std::string file = folder.file("file");
  writeBytes(file, "in the way");
  // The first path is an existing file, the second would need that file to be a folder. An
  // exception of another type is not caught here and fails the test.
  for (const std::string& dir : {file, file + "/below"}) {
    try {
      resolveDataFolder(dir);
      ADD_FAILURE() << "no exception for '" << dir << "'";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("'" + dir + "'"), std::string::npos) << e.what();
    }
  }
}

TEST(DataFolder, WithoutAnOverrideThePreferenceFolderIsUsed) {
  TempFolder folder;
  const char* saved = std::getenv("XDG_DATA_HOME");
  // Copied before setenv, which may invalidate the pointer that getenv returned.
  const std::string previous = saved ? saved : "";
  ::setenv("XDG_DATA_HOME", folder.path().c_str(), 1);
  std::string dir;
  // Catches an exception here so that the variable is still restored below. It belongs to the
  // whole process, and later tests would otherwise see a folder that is gone.
  EXPECT_NO_THROW(dir = resolveDataFolder(std::nullopt));
  if (saved) {
    ::setenv("XDG_DATA_HOME", previous.c_str(), 1);
  } else {
    ::unsetenv("XDG_DATA_HOME");
  }
  // The empty last part adds a trailing separator. Paths compare part by part, so the returned
  // name must end with one too.
  EXPECT_EQ(fs::path(dir), folder.path() / "nimbrel" / "nimbrel" / "");
  EXPECT_TRUE(fs::is_directory(dir));
}

}  // namespace
}  // namespace nimbrel::platform
