/*
 * Keeps typed settings in one SQLite table, each row holding a key, the name of its type and the
 * value. Opening checks the file, sets its modes and prepares the statements; a damaged file is
 * moved to a backup name and a fresh one opened, and when the file still cannot be used a database
 * in memory takes its place. The first set starts a transaction that commit ends, so sets wait for
 * commit to reach the file unless that transaction could not start. Reads and sets share kept
 * statements, which must be reset after each use.
 */
#include "platform/sqlite_settings_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <limits>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>

#include "platform/clock.h"
#include "platform/log.h"

namespace nimbrel::platform {

namespace {

constexpr int kBusyTimeoutMs = 5000;
constexpr int kMaxBackupAttempts = 1000;
// These belong to one database and must move with it, since SQLite finds them by name alone.
constexpr const char* kSidecars[] = {"-wal", "-shm", "-journal"};

// These words are stored in the type column, so a changed spelling would make number and flag rows
// already on disk count as text.
constexpr std::string_view kIntType = "int";
constexpr std::string_view kLongType = "long";
constexpr std::string_view kBoolType = "bool";
constexpr std::string_view kStringType = "string";

struct DbCloser {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StatementFinalizer {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Db = std::unique_ptr<sqlite3, DbCloser>;
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// Resets a kept statement when a use of it ends, so no read stays open between calls.
class StatementUse {
 public:
  explicit StatementUse(sqlite3_stmt* statement) : statement_(statement) {}
  ~StatementUse() {
    sqlite3_reset(statement_);
    // The bindings may point at the caller's strings without a copy (SQLITE_STATIC), so they are
    // dropped before those strings can go.
    sqlite3_clear_bindings(statement_);
  }
  StatementUse(const StatementUse&) = delete;
  StatementUse& operator=(const StatementUse&) = delete;

 private:
  sqlite3_stmt* statement_;
};

// Damaged leads to moving the file aside and starting afresh. Unavailable leaves the file where it
// is and falls back to memory, so that a locked file or a missing permission is not taken for
// damage.
enum class OpenOutcome { Ok, Damaged, Unavailable };

struct OpenResult {
  OpenOutcome outcome;
  std::string reason;
  bool busy = false;  // another connection held the file
};

// The opening steps run fixed, valid SQL, so a plain SQL error there means the file holds
// tables of some other shape: it is not ours to write into.
bool isDamage(int rc) {
  // Extended codes carry the primary one in the low byte: SQLITE_CORRUPT_INDEX is 779, and 779 &
  // 0xff is 11, SQLITE_CORRUPT.
  const int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT ||
         primary == SQLITE_ERROR;
}

std::string errorText(sqlite3* db, int rc) {
  return db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
}

// busy is kept apart from the outcome because a lock passes: openWaitingForOthers tries again on
// it, while other failures go back at once.
OpenResult failure(sqlite3* db, int rc, const char* step) {
  const int primary = rc & 0xff;
  return {isDamage(rc) ? OpenOutcome::Damaged : OpenOutcome::Unavailable,
          std::string(step) + ": " + errorText(db, rc),
          primary == SQLITE_BUSY || primary == SQLITE_LOCKED};
}

// The length is asked for after the text, since fetching the text may convert the value and change
// its size. The view points into SQLite's row and is good only until the next step or reset.
std::string_view columnText(sqlite3_stmt* statement, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  if (text == nullptr) return {};
  return {text, static_cast<size_t>(sqlite3_column_bytes(statement, column))};
}

using ValueType = SettingsStore::ValueType;

// What a row holds: the type it was written with, when its value is one that type's getter can
// read, else text (a tampered or foreign row).
ValueType rowType(sqlite3_stmt* row) {
  // The stored value is checked before the type word, so a row that says int but holds the text
  // "12" is Text. An int row holding 3000000000 is Text as well, because it does not fit in 32
  // bits and getInt could not return it.
  if (sqlite3_column_type(row, 1) != SQLITE_INTEGER) return ValueType::Text;
  const std::string_view type = columnText(row, 0);
  const int64_t value = sqlite3_column_int64(row, 1);
  if (type == kIntType && value >= std::numeric_limits<int32_t>::min() &&
      value <= std::numeric_limits<int32_t>::max()) {
    return ValueType::Int;
  }
  if (type == kLongType) return ValueType::Long;
  if (type == kBoolType) return ValueType::Bool;
  return ValueType::Text;
}

int prepare(sqlite3* db, const char* sql, Statement& out) {
  sqlite3_stmt* raw = nullptr;
  const int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
  out.reset(raw);
  return rc;
}

// Runs SQLite's quick check. Returns the SQLite result; `problem` gets the first finding
// when the check ran but did not answer "ok".
int quickCheck(sqlite3* db, std::string& problem) {
  Statement check;
  int rc = prepare(db, "PRAGMA quick_check", check);
  if (rc != SQLITE_OK) return rc;
  while ((rc = sqlite3_step(check.get())) == SQLITE_ROW) {
    const std::string_view line = columnText(check.get(), 0);
    // The view dies with the next step, so the first finding is copied. The loop still runs to the
    // end, so that an error met later in the check is returned.
    if (line != "ok" && problem.empty()) problem = line;
  }
  // The findings come as many lines; the log wants one short line.
  constexpr size_t kLongestProblem = 240;
  if (problem.size() > kLongestProblem) problem = problem.substr(0, kLongestProblem) + "...";
  std::replace(problem.begin(), problem.end(), '\n', ' ');
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// The first column of the first row, for pragmas that answer with their new value.
int queryText(sqlite3* db, const char* sql, std::string& answer) {
  Statement statement;
  int rc = prepare(db, sql, statement);
  if (rc != SQLITE_OK) return rc;
  rc = sqlite3_step(statement.get());
  if (rc == SQLITE_ROW) answer = columnText(statement.get(), 0);
  return rc == SQLITE_ROW || rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Moves `from` to `to` unless `to` exists. Returns 0 or the errno.
int moveNoReplace(const std::string& from, const std::string& to) {
  // link fails in one step when the target exists, so a file another process has just put there is
  // not overwritten as rename would do. ENOENT goes back as it is, which lets moveAside treat a
  // missing journal file as nothing to move.
  if (::link(from.c_str(), to.c_str()) == 0) return ::unlink(from.c_str()) == 0 ? 0 : errno;
  const int linkError = errno;
  if (linkError == EEXIST || linkError == ENOENT) return linkError;
  // Some file systems have no hard links; there the check and the rename are separate steps.
  std::error_code ec;
  if (std::filesystem::exists(to, ec)) return EEXIST;
  return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

std::string backupStamp(const Clock* clock) {
  const SystemClock systemClock;
  // A time such as 2027-01-04T12:30:00 becomes 20270104T123000, which leaves no colon in the file
  // name.
  std::string stamp = Clock::formatIso8601((clock ? clock : &systemClock)->nowUtcSeconds());
  std::erase(stamp, '-');
  std::erase(stamp, ':');
  return stamp;
}

bool anyFileOf(const std::string& path) {
  std::error_code ec;
  if (std::filesystem::exists(path, ec)) return true;
  return std::any_of(std::begin(kSidecars), std::end(kSidecars), [&](const char* sidecar) {
    return std::filesystem::exists(path + sidecar, ec);
  });
}

// SQLite deletes the -wal file beside an empty database, and with it whatever it held.
bool isEmptyBesideAWal(const std::string& path) {
  // A missing database gives an error and so false; only a file that exists with zero bytes beside
  // a -wal file with contents counts.
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec || size != 0) return false;
  const auto walSize = std::filesystem::file_size(path + "-wal", ec);
  return !ec && walSize > 0;
}

struct MoveResult {
  std::string backup;  // empty when the file could not be moved
  std::string error;
};

// Gives the first free "<path>.<kind>-<UTC time>[-n]" name that `claim` could take: claim
// returns 0 once it holds the name, EEXIST to try the next, or another errno to give up.
template <typename Claim>
MoveResult claimBackupName(const std::string& path, const char* kind, const Clock* clock,
                           Claim claim) {
  // The first try uses the base name itself, the second adds -2, and the last adds -1000.
  const std::string base = path + "." + kind + "-" + backupStamp(clock);
  for (int attempt = 1; attempt <= kMaxBackupAttempts; ++attempt) {
    const std::string backup = attempt == 1 ? base : base + "-" + std::to_string(attempt);
    if (anyFileOf(backup)) continue;
    const int rc = claim(backup);
    // Another process can take the name between the check and the claim, so the claim has the last
    // word.
    if (rc == EEXIST) continue;
    if (rc != 0) return {"", std::strerror(rc)};
    return {backup, ""};
  }
  return {"", "every backup name up to '" + base + "-" + std::to_string(kMaxBackupAttempts) +
                  "' is taken"};
}

// Moves the database and whatever journal files lie beside it to the first free backup name.
MoveResult moveAside(const std::string& path, const Clock* clock) {
  MoveResult moved = claimBackupName(path, "damaged", clock, [&](const std::string& backup) {
    return moveNoReplace(path, backup);
  });
  if (moved.backup.empty()) {
    moved.error = "cannot move it: " + moved.error;
    return moved;
  }
  for (const char* sidecar : kSidecars) {
    const int sidecarRc = moveNoReplace(path + sidecar, moved.backup + sidecar);
    if (sidecarRc != 0 && sidecarRc != ENOENT) {
      // The empty backup reports failure although the main file has moved: a fresh database must
      // not open beside the old journal file, which SQLite would take for its own.
      return {"", "moved it to '" + moved.backup + "' but cannot move its '" + sidecar +
                      "' file: " + std::strerror(sidecarRc)};
    }
  }
  return moved;
}

// Creates `path` empty, failing when it exists, so no other copy can take the name.
int createExclusive(const std::string& path) {
  const int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0644);
  if (fd < 0) return errno;
  ::close(fd);
  return 0;
}

}  // namespace

// Holds the connection and its statements. After construction db is the file when persistent is
// true, else a database in memory, or null when even that failed; then reads give their fallbacks
// and sets are dropped.
struct SqliteSettingsStore::Impl {
  Impl(const std::string& path, const SqliteStoreOptions& options);
  ~Impl();

  OpenResult openWaitingForOthers();
  OpenResult open();
  OpenResult configure();
  OpenResult prepareStatements();
  OpenResult replaceDamaged(const std::string& reason);
  void openInMemory();
  void close();

  bool findRow(const std::string& key) const;
  template <typename T, typename Read>
  std::optional<T> lookup(const std::string& key, ValueType type, Read read) const;
  std::string keepCopy();
  template <typename Bind>
  void write(const std::string& key, std::string_view type, Bind bindValue);
  void beginIfNeeded();
  void save();
  void logError(const std::string& what, int rc) const;

  std::string path;
  SqliteStoreOptions options;
  bool persistent = false;
  Db db;  // declared before the statements so it is closed after them
  Statement select;
  Statement upsert;
  Statement begin;
  Statement commit;
  Statement rollback;
};

SqliteSettingsStore::Impl::Impl(const std::string& p, const SqliteStoreOptions& o)
    : path(p), options(o) {
  OpenResult result = openWaitingForOthers();
  // There is one replacement at most: if the fresh file comes back damaged too, the run goes on in
  // memory.
  if (result.outcome == OpenOutcome::Damaged) result = replaceDamaged(result.reason);
  if (result.outcome != OpenOutcome::Ok) {
    Log::error("settings: cannot use '" + path + "' (" + result.reason +
               "); settings changed in this run will not be kept");
    openInMemory();
  }
}

SqliteSettingsStore::Impl::~Impl() {
  // Autocommit is off exactly while a transaction is open, so 0 here means sets that no commit has
  // written.
  if (db && sqlite3_get_autocommit(db.get()) == 0) {
    StatementUse use(rollback.get());
    sqlite3_step(rollback.get());
    Log::debug("settings: dropped the sets not saved before closing '" + path + "'");
  }
}

void SqliteSettingsStore::Impl::close() {
  select.reset();
  upsert.reset();
  begin.reset();
  commit.reset();
  rollback.reset();
  db.reset();
  persistent = false;
}

// SQLite does not wait for some locks, such as two connections setting up the same new file at
// once, so a busy open is tried again for as long as the busy timeout.
OpenResult SqliteSettingsStore::Impl::openWaitingForOthers() {
  // The deadline is looked at after an attempt, so at least one is made. An attempt may itself
  // wait inside SQLite, so the whole can last longer than the timeout.
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
  for (;;) {
    OpenResult result = open();
    if (!result.busy || std::chrono::steady_clock::now() >= deadline) return result;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

OpenResult SqliteSettingsStore::Impl::open() {
  close();
  if (isEmptyBesideAWal(path)) return {OpenOutcome::Damaged, "empty, beside a -wal file", false};
  sqlite3* raw = nullptr;
  const int rc =
      sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  // SQLite may hand out a connection even when opening fails, and it has to be closed too, so db
  // owns it before rc is looked at.
  db.reset(raw);
  if (rc != SQLITE_OK) return failure(raw, rc, "opening it");
  sqlite3_extended_result_codes(raw, 1);
  sqlite3_busy_timeout(raw, kBusyTimeoutMs);
  // Closing would fold the -wal file into a file that may be damaged and delete it; until the
  // checks pass, whatever lies on disk stays as it is so it can be moved aside intact.
  sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  std::string problem;
  // The check comes before configure, because setting the journal mode and creating the table can
  // write to the file.
  if (const int checkRc = quickCheck(raw, problem); checkRc != SQLITE_OK) {
    return failure(raw, checkRc, "checking it");
  }
  if (!problem.empty()) return {OpenOutcome::Damaged, "quick check: " + problem};
  OpenResult result = configure();
  if (result.outcome != OpenOutcome::Ok) return result;
  // The file has passed, so closing may fold the -wal file into it again.
  sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  persistent = true;
  return result;
}

OpenResult SqliteSettingsStore::Impl::configure() {
  const bool wal = options.journal == SqliteStoreOptions::Journal::Wal;
  std::string mode;
  int rc =
      queryText(db.get(), wal ? "PRAGMA journal_mode=WAL" : "PRAGMA journal_mode=DELETE", mode);
  if (rc != SQLITE_OK) return failure(db.get(), rc, "setting its journal mode");
  if (mode != (wal ? "wal" : "delete")) {
    Log::warning("settings: '" + path + "' stays in journal mode '" + mode + "'");
  }
  const bool full = options.sync == SqliteStoreOptions::Sync::Full;
  // This setting belongs to the connection and is not stored in the file, so it is made at each
  // open.
  rc = sqlite3_exec(db.get(), full ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL",
                    nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return failure(db.get(), rc, "setting its sync mode");
  return prepareStatements();
}

OpenResult SqliteSettingsStore::Impl::prepareStatements() {
  // An existing table passes here whatever its columns are. Preparing the statements below is what
  // finds a missing column or key, and the SQLITE_ERROR it gives counts as damage.
  int rc = sqlite3_exec(db.get(),
                        "CREATE TABLE IF NOT EXISTS settings ("
                        "key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value) WITHOUT ROWID",
                        nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return failure(db.get(), rc, "creating the table");
  const std::pair<Statement*, const char*> statements[] = {
      {&select, "SELECT type, value FROM settings WHERE key = ?1"},
      {&upsert,
       "INSERT INTO settings (key, type, value) VALUES (?1, ?2, ?3) "
       "ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value"},
      {&begin, "BEGIN IMMEDIATE"},
      {&commit, "COMMIT"},
      {&rollback, "ROLLBACK"},
  };
  for (const auto& [statement, sql] : statements) {
    rc = prepare(db.get(), sql, *statement);
    if (rc != SQLITE_OK) return failure(db.get(), rc, "reading the table");
  }
  return {OpenOutcome::Ok, ""};
}

OpenResult SqliteSettingsStore::Impl::replaceDamaged(const std::string& reason) {
  // Our own connection must let go of the files before they are moved. open keeps checkpointing on
  // close turned off until its checks pass, so this leaves the -wal file whole.
  close();
  const MoveResult moved = moveAside(path, options.clock);
  if (moved.backup.empty()) {
    return {OpenOutcome::Unavailable, "it is damaged (" + reason + ") and " + moved.error};
  }
  Log::warning("settings: '" + path + "' is damaged (" + reason + "); moved it to '" +
               moved.backup + "' and started a fresh store");
  return openWaitingForOthers();
}

// Uses the same table and statements as the file does, so the getters and setters need no second
// path; persistent stays false, as close left it.
void SqliteSettingsStore::Impl::openInMemory() {
  close();
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open(":memory:", &raw);
  db.reset(raw);
  if (rc == SQLITE_OK && prepareStatements().outcome == OpenOutcome::Ok) return;
  Log::error("settings: cannot even keep settings in memory: " + errorText(raw, rc));
  // This empties the statements, which the readers and writers test before they use them.
  close();
}

void SqliteSettingsStore::Impl::logError(const std::string& what, int rc) const {
  Log::error("settings: " + what + " in '" + path + "': " + errorText(db.get(), rc));
}

// Leaves the row of `key` on the select statement, for the caller to read while it holds a
// StatementUse of it.
bool SqliteSettingsStore::Impl::findRow(const std::string& key) const {
  sqlite3_stmt* statement = select.get();
  // The key is bound without a copy, so it must outlive the use; the caller's StatementUse drops
  // the binding.
  int rc = sqlite3_bind_text64(statement, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
  if (rc == SQLITE_OK) rc = sqlite3_step(statement);
  if (rc == SQLITE_ROW) return true;
  if (rc != SQLITE_DONE) logError("cannot read '" + key + "'", rc);
  return false;
}

template <typename T, typename Read>
std::optional<T> SqliteSettingsStore::Impl::lookup(const std::string& key, ValueType type,
                                                   Read read) const {
  if (!select) return std::nullopt;
  // Made before the row is read, so the statement is reset on each way out. read must therefore
  // return a value of its own, not a view into the row.
  StatementUse use(select.get());
  // The type must match exactly: a 5 stored with setLong gives getInt its fallback.
  if (!findRow(key) || rowType(select.get()) != type) return std::nullopt;
  return read(select.get());
}

template <typename Bind>
void SqliteSettingsStore::Impl::write(const std::string& key, std::string_view type,
                                      Bind bindValue) {
  if (!upsert) return;
  beginIfNeeded();
  sqlite3_stmt* statement = upsert.get();
  StatementUse use(statement);
  int rc = sqlite3_bind_text64(statement, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
  if (rc == SQLITE_OK) {
    rc = sqlite3_bind_text64(statement, 2, type.data(), type.size(), SQLITE_STATIC, SQLITE_UTF8);
  }
  if (rc == SQLITE_OK) rc = bindValue(statement, 3);
  if (rc == SQLITE_OK) rc = sqlite3_step(statement);
  if (rc != SQLITE_DONE) logError("cannot set '" + key + "'", rc);
}

// The first set after a save opens the transaction and later ones join it. IMMEDIATE takes the
// write lock right here, so other connections cannot write to the file until the transaction ends.
void SqliteSettingsStore::Impl::beginIfNeeded() {
  if (sqlite3_get_autocommit(db.get()) == 0) return;
  StatementUse use(begin.get());
  const int rc = sqlite3_step(begin.get());
  if (rc != SQLITE_DONE) logError("cannot start a transaction (the set is written at once)", rc);
}

void SqliteSettingsStore::Impl::save() {
  if (!db || sqlite3_get_autocommit(db.get()) != 0) return;
  StatementUse use(commit.get());
  const int rc = sqlite3_step(commit.get());
  if (rc == SQLITE_DONE) return;
  // Some failures, such as a lock held by a reader, leave the transaction open, while others make
  // SQLite roll it back; autocommit tells which.
  if (sqlite3_get_autocommit(db.get()) == 0) {
    logError("cannot save (the sets stay pending for the next save)", rc);
  } else {
    logError("cannot save (SQLite rolled back the pending sets; they are lost)", rc);
  }
}

// Copies what is committed through a connection of its own: our own may hold pending sets, and
// SQLite writes a consistent copy even while the file lives in WAL mode.
std::string SqliteSettingsStore::Impl::keepCopy() {
  if (!persistent) return {};
  // The empty file claims the name before the copy starts; VACUUM INTO accepts a target that
  // exists only when it is empty.
  const MoveResult claimed = claimBackupName(path, "repaired", options.clock, createExclusive);
  if (claimed.backup.empty()) {
    Log::error("settings: cannot keep a copy of '" + path + "': " + claimed.error);
    return {};
  }
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
  const Db source(raw);
  Statement vacuum;
  if (rc == SQLITE_OK) {
    sqlite3_busy_timeout(raw, kBusyTimeoutMs);
    rc = prepare(raw, "VACUUM INTO ?1", vacuum);
  }
  if (rc == SQLITE_OK) {
    rc = sqlite3_bind_text64(vacuum.get(), 1, claimed.backup.data(), claimed.backup.size(),
                             SQLITE_STATIC, SQLITE_UTF8);
  }
  if (rc == SQLITE_OK) rc = sqlite3_step(vacuum.get());
  if (rc == SQLITE_DONE) return claimed.backup;
  Log::error("settings: cannot keep a copy of '" + path + "' in '" + claimed.backup +
             "': " + errorText(raw, rc));
  // The statement is let go before its target is removed, so that no partial file is left to pass
  // for a copy and the claimed name is free again.
  vacuum.reset();
  std::remove(claimed.backup.c_str());
  return {};
}

SqliteSettingsStore::SqliteSettingsStore(const std::string& path, const SqliteStoreOptions& options)
    : impl_(std::make_unique<Impl>(path, options)) {}

SqliteSettingsStore::~SqliteSettingsStore() = default;

bool SqliteSettingsStore::hasKey(const std::string& key) const {
  return typeOf(key) != ValueType::Missing;
}

// Does not go through lookup, because it has to tell a missing row from one of another type.
SettingsStore::ValueType SqliteSettingsStore::typeOf(const std::string& key) const {
  if (!impl_->select) return ValueType::Missing;
  StatementUse use(impl_->select.get());
  return impl_->findRow(key) ? rowType(impl_->select.get()) : ValueType::Missing;
}

int32_t SqliteSettingsStore::getInt(const std::string& key, int32_t fallback) const {
  return impl_
      ->lookup<int32_t>(
          key, ValueType::Int,
          [](sqlite3_stmt* s) { return static_cast<int32_t>(sqlite3_column_int64(s, 1)); })
      .value_or(fallback);
}

int64_t SqliteSettingsStore::getLong(const std::string& key, int64_t fallback) const {
  return impl_
      ->lookup<int64_t>(key, ValueType::Long,
                        [](sqlite3_stmt* s) { return sqlite3_column_int64(s, 1); })
      .value_or(fallback);
}

bool SqliteSettingsStore::getBool(const std::string& key, bool fallback) const {
  return impl_
      ->lookup<bool>(key, ValueType::Bool,
                     [](sqlite3_stmt* s) { return sqlite3_column_int64(s, 1) != 0; })
      .value_or(fallback);
}

std::string SqliteSettingsStore::getString(const std::string& key,
                                           const std::string& fallback) const {
  // Text also covers rows that no other getter accepts, so a row of an unknown type holding the
  // number 7 reads as "7".
  return impl_
      ->lookup<std::string>(key, ValueType::Text,
                            [](sqlite3_stmt* s) { return std::string(columnText(s, 1)); })
      .value_or(fallback);
}

void SqliteSettingsStore::setInt(const std::string& key, int32_t value) {
  impl_->write(key, kIntType,
               [value](sqlite3_stmt* s, int i) { return sqlite3_bind_int(s, i, value); });
}

void SqliteSettingsStore::setLong(const std::string& key, int64_t value) {
  impl_->write(key, kLongType,
               [value](sqlite3_stmt* s, int i) { return sqlite3_bind_int64(s, i, value); });
}

void SqliteSettingsStore::setBool(const std::string& key, bool value) {
  impl_->write(key, kBoolType,
               [value](sqlite3_stmt* s, int i) { return sqlite3_bind_int(s, i, value ? 1 : 0); });
}

void SqliteSettingsStore::setString(const std::string& key, const std::string& value) {
  // The value is bound without a copy; holding it by reference is enough because write steps the
  // statement before it returns.
  impl_->write(key, kStringType, [&value](sqlite3_stmt* s, int i) {
    return sqlite3_bind_text64(s, i, value.data(), value.size(), SQLITE_STATIC, SQLITE_UTF8);
  });
}

std::string SqliteSettingsStore::keepCopy() {
  return impl_->keepCopy();
}

void SqliteSettingsStore::commit() {
  impl_->save();
}

bool SqliteSettingsStore::persistent() const {
  return impl_->persistent;
}

bool SqliteSettingsStore::fileIsSound(const std::string& path) {
  if (isEmptyBesideAWal(path)) return false;  // opening it would delete the -wal file
  sqlite3* raw = nullptr;
  // Without the create flag a missing file fails here and counts as unsound, and nothing is made
  // in its place.
  const int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
  const Db db(raw);
  if (rc != SQLITE_OK) return false;
  sqlite3_busy_timeout(raw, kBusyTimeoutMs);
  std::string problem;
  // An error while checking, such as a lock that outlasts the timeout, also gives false, so false
  // alone does not prove damage.
  return quickCheck(raw, problem) == SQLITE_OK && problem.empty();
}

}  // namespace nimbrel::platform
