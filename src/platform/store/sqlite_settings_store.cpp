#include "platform/store/sqlite_settings_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <string_view>
#include <system_error>
#include <thread>
#include <type_traits>
#include <variant>

#include "platform/base/clock.h"
#include "platform/base/log.h"
#include "platform/store/file_sync.h"
#include "platform/store/save_copies.h"
#include "platform/store/save_path.h"
#include "platform/store/sqlite_sidecars.h"

namespace nimbrel::platform {

namespace {

constexpr int kBusyTimeoutMs = 5000;
// A write waits for another connection's lock no longer than this, well inside a frame; one
// that cannot get it stays in memory and is tried again later.
constexpr int kWriteWaitMs = 4;
// Closing waits this long for a lock: it is the last chance to write what is left.
constexpr int kClosingWaitMs = 2000;
constexpr int kMaxBackupAttempts = 1000;
constexpr const char* kSidecars[] = {"-wal", "-shm", "-journal"};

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
    sqlite3_clear_bindings(statement_);
  }
  StatementUse(const StatementUse&) = delete;
  StatementUse& operator=(const StatementUse&) = delete;

 private:
  sqlite3_stmt* statement_;
};

enum class OpenOutcome { Ok, Damaged, Unavailable };

struct OpenResult {
  OpenOutcome outcome;
  std::string reason;
  bool busy = false;             // another connection held the file
  std::string cannotWrite = {};  // why SQLite could not write what even reading needed
  const char* kind = "damaged";  // names the backup of a file that is not ours to use
};

// The opening steps run fixed, valid SQL, so a plain SQL error there means the file holds
// tables of some other shape: it is not ours to write into.
bool isDamage(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT ||
         primary == SQLITE_ERROR;
}

std::string errorText(sqlite3* db, int rc) {
  return db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
}

// Why a write failed, in words a player can act on; the system's error tells a full disk or a
// read-only one that SQLite reports as an I/O error.
std::string saveFailureReason(int rc, int systemError) {
  if (systemError == ENOSPC) return "the disk is full";
  if (systemError == EROFS || systemError == EACCES) return "the save file is read-only";
  switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return "the save file is in use by another program";
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return "the save file is read-only";
    case SQLITE_FULL:
      return "the disk is full";
    default:
      return std::string("the save file cannot be written (") + sqlite3_errstr(rc) + ")";
  }
}

// Errors that keep SQLite from writing what even reading the file needs (its -wal and -shm
// files, a lock): the file may still be read as it lies.
bool blocksWriting(int rc) {
  switch (rc & 0xff) {
    case SQLITE_READONLY:
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_CANTOPEN:
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_PERM:
      return true;
    default:
      return false;
  }
}

bool diskIsFull(const std::string& path) {
  struct statvfs disk = {};
  const std::string folder = std::filesystem::path(path).parent_path().string();
  return ::statvfs(folder.c_str(), &disk) == 0 && (disk.f_bavail == 0 || disk.f_favail == 0);
}

// SQLite does not always keep the system's error of a file it could not make (no free inodes,
// a read-only medium): the disk and the folder tell.
std::string withDiskLooked(const std::string& reason, const std::string& path) {
  struct statvfs disk = {};
  const std::string folder = std::filesystem::path(path).parent_path().string();
  if (::statvfs(folder.c_str(), &disk) == 0 && (disk.f_flag & ST_RDONLY) != 0) {
    return "the save file is read-only";
  }
  if (diskIsFull(path)) return "the disk is full";
  return reason;
}

OpenResult failure(sqlite3* db, int rc, const char* step) {
  const int primary = rc & 0xff;
  return {
      isDamage(rc) ? OpenOutcome::Damaged : OpenOutcome::Unavailable,
      std::string(step) + ": " + errorText(db, rc),
      primary == SQLITE_BUSY || primary == SQLITE_LOCKED,
      blocksWriting(rc) ? saveFailureReason(rc, db != nullptr ? sqlite3_system_errno(db) : 0) : ""};
}

// Opening only finds the file: whatever fails there says nothing about what the file holds.
OpenResult openFailure(sqlite3* db, int rc) {
  OpenResult result = failure(db, rc, "opening it");
  result.outcome = OpenOutcome::Unavailable;
  return result;
}

std::string_view columnText(sqlite3_stmt* statement, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  if (text == nullptr) return {};
  return {text, static_cast<size_t>(sqlite3_column_bytes(statement, column))};
}

using ValueType = SettingsStore::ValueType;

// What a row holds: the type it was written with, when its value is one that type's getter can
// read, else text (a tampered or foreign row).
ValueType rowType(sqlite3_stmt* row) {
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

// Runs SQLite's integrity check. Returns the SQLite result; `problem` gets the first finding
// when the check ran but did not answer "ok". The quick check misses rows out of key order,
// which then hide keys the store has just written; the whole check costs little on a file
// this small.
int integrityCheck(sqlite3* db, std::string& problem) {
  Statement check;
  int rc = prepare(db, "PRAGMA integrity_check", check);
  if (rc != SQLITE_OK) return rc;
  while ((rc = sqlite3_step(check.get())) == SQLITE_ROW) {
    const std::string_view line = columnText(check.get(), 0);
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

bool isEmptyOrMissing(const std::string& file) {
  struct stat st = {};
  if (::lstat(file.c_str(), &st) != 0) return errno == ENOENT;
  return S_ISREG(st.st_mode) && st.st_size == 0;
}

// A read that takes the database file as the whole truth would miss what a -wal file or a
// rollback journal beside it holds; a failed open may leave an empty one behind.
bool holdsAllItKeeps(const std::string& path) {
  return isEmptyOrMissing(path + "-wal") && isEmptyOrMissing(path + "-journal");
}

// SQLite deletes the -wal file beside an empty database, and with it whatever it held.
bool isEmptyBesideAWal(const std::string& path) {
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
  const std::string base = path + "." + kind + "-" + backupStamp(clock);
  for (int attempt = 1; attempt <= kMaxBackupAttempts; ++attempt) {
    const std::string backup = attempt == 1 ? base : base + "-" + std::to_string(attempt);
    if (anyFileOf(backup)) continue;
    const int rc = claim(backup);
    if (rc == EEXIST) continue;
    if (rc != 0) return {"", std::strerror(rc)};
    return {backup, ""};
  }
  return {"", "every backup name up to '" + base + "-" + std::to_string(kMaxBackupAttempts) +
                  "' is taken"};
}

// Moves the database and whatever journal files lie beside it to the first free backup name.
MoveResult moveAside(const std::string& path, const char* kind, const Clock* clock) {
  MoveResult moved = claimBackupName(
      path, kind, clock, [&](const std::string& backup) { return moveNoReplace(path, backup); });
  if (moved.backup.empty()) {
    moved.error = "cannot move it: " + moved.error;
    return moved;
  }
  for (const char* sidecar : kSidecars) {
    const int sidecarRc = moveNoReplace(path + sidecar, moved.backup + sidecar);
    if (sidecarRc != 0 && sidecarRc != ENOENT) {
      return {"", "moved it to '" + moved.backup + "' but cannot move its '" + sidecar +
                      "' file: " + std::strerror(sidecarRc)};
    }
  }
  return moved;
}

// Moves files beside the database (its "-wal", "-shm") to a backup name, the database itself
// staying where it is.
MoveResult moveSidecarsAside(const std::string& path, const std::vector<std::string>& suffixes,
                             const Clock* clock) {
  MoveResult moved = claimBackupName(path, "foreign", clock, [&](const std::string& backup) {
    return moveNoReplace(path + suffixes.front(), backup + suffixes.front());
  });
  if (moved.backup.empty()) {
    moved.error = "cannot move its '" + suffixes.front() + "' file: " + moved.error;
    return moved;
  }
  for (size_t i = 1; i < suffixes.size(); ++i) {
    const int rc = moveNoReplace(path + suffixes[i], moved.backup + suffixes[i]);
    if (rc != 0 && rc != ENOENT) {
      return {"", "cannot move its '" + suffixes[i] + "' file: " + std::strerror(rc)};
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

using Value = std::variant<int32_t, int64_t, bool, std::string>;

// "\tkey=type:value" for each, so a crash test can tell what each commit held.
std::string describe(const std::map<std::string, Value>& values) {
  constexpr std::string_view kTypeNames[] = {kIntType, kLongType, kBoolType, kStringType};
  std::string text;
  for (const auto& [key, value] : values) {
    text += "\t" + key + "=" + std::string(kTypeNames[value.index()]) + ":";
    std::visit(
        [&text](const auto& v) {
          if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::string>) {
            text += v;
          } else {
            text += std::to_string(v);
          }
        },
        value);
  }
  return text;
}

int bindValue(sqlite3_stmt* statement, const Value& value) {
  struct Binder {
    sqlite3_stmt* s;
    int operator()(int32_t v) const { return sqlite3_bind_int(s, 3, v); }
    int operator()(int64_t v) const { return sqlite3_bind_int64(s, 3, v); }
    int operator()(bool v) const { return sqlite3_bind_int(s, 3, v ? 1 : 0); }
    int operator()(const std::string& v) const {
      return sqlite3_bind_text64(s, 3, v.data(), v.size(), SQLITE_STATIC, SQLITE_UTF8);
    }
  };
  constexpr std::string_view kTypeNames[] = {kIntType, kLongType, kBoolType, kStringType};
  const std::string_view type = kTypeNames[value.index()];
  const int rc =
      sqlite3_bind_text64(statement, 2, type.data(), type.size(), SQLITE_STATIC, SQLITE_UTF8);
  return rc != SQLITE_OK ? rc : std::visit(Binder{statement}, value);
}

}  // namespace

struct SqliteSettingsStore::Impl {
  Impl(const std::string& path, const SqliteStoreOptions& options);
  ~Impl();

  OpenResult openWaitingForOthers();
  OpenResult open(int busyWaitMs, std::chrono::milliseconds keepTrying);
  OpenResult openFile(bool immutable, int busyWaitMs);
  OpenResult readAsItLies(const OpenResult& blocked, int busyWaitMs);
  OpenResult awaitMaking(const OpenResult& blocked);
  OpenResult configure();
  OpenResult checkShape();
  OpenResult prepareStatements();
  OpenResult replaceDamaged(const OpenResult& damaged);
  bool keepForeignSidecarsAside();
  void markAsOurs();
  void close();

  const Value* overlay(const std::string& key) const;
  template <typename T>
  std::optional<T> overlaid(const std::string& key) const;
  bool findRow(const std::string& key) const;
  template <typename T, typename Read>
  T lookup(const std::string& key, ValueType type, const T& fallback, Read read) const;
  std::string keepCopy();
  void save();
  bool write();
  int writeRows();
  void rollBackIfOpen();
  void retry(bool force);
  void reopenIfReadOnly(int busyWaitMs);
  void noteFailure(const std::string& reason);
  void logError(const std::string& what, int rc) const;

  std::string path;
  SqliteStoreOptions options;
  bool persistent = false;
  bool readOnly = false;
  std::string readOnlyReason;  // why the file is only read
  bool hasTable = false;       // false in a new store SQLite could not give its table yet
  uint32_t openedId = 0;       // the store id the file had when it was last opened
  // The store id of the file read at the start; another save put in its place is not written.
  std::optional<uint32_t> expectedId;
  Db db;  // declared before the statements so it is closed after them
  Statement select;
  Statement upsert;
  Statement begin;
  Statement commit;
  Statement rollback;
  Statement mark;  // writes the store id into every commit, so its WAL is known as its own
  // Set and not saved yet; dropped when the store closes.
  std::map<std::string, Value> pending;
  // Saved, but not in the file yet because the last write failed.
  std::map<std::string, Value> unwritten;
  std::string problem;
  std::chrono::steady_clock::time_point nextRetry;
  Recovery recovery = Recovery::None;
  // Last, so the copy a closing write asks for is made while the file is still open.
  std::unique_ptr<SaveCopies> copies;
};

SqliteSettingsStore::Impl::Impl(const std::string& p, const SqliteStoreOptions& o) : options(o) {
  // Every file of the save is opened beside the one SQLite opens, however the path was written.
  const SavePath where = resolveSavePath(p);
  path = where.path;
  if (options.keptCopies > 0) {
    copies = std::make_unique<SaveCopies>(path, options.keptCopies, options.copyInterval);
  }
  OpenResult result = !where.problem.empty() ? OpenResult{OpenOutcome::Unavailable, where.problem}
                      : keepForeignSidecarsAside()
                          ? openWaitingForOthers()
                          : OpenResult{OpenOutcome::Unavailable, "files beside it are not its own"};
  if (result.outcome == OpenOutcome::Damaged) result = replaceDamaged(result);
  if (result.outcome != OpenOutcome::Ok) {
    close();
    // Nothing was read from the file, so nothing may be written over it later either.
    problem = "the save file cannot be opened";
    Log::error("settings: cannot use '" + path + "' (" + result.reason +
               "); settings changed in this run will not be kept");
    return;
  }
  expectedId = openedId;
  if (readOnly) noteFailure(readOnlyReason);
}

SqliteSettingsStore::Impl::~Impl() {
  if (unwritten.empty() || !persistent) return;
  if (db) sqlite3_busy_timeout(db.get(), kClosingWaitMs);
  reopenIfReadOnly(kClosingWaitMs);
  if (!write()) {
    Log::error("settings: " + std::to_string(unwritten.size()) +
               " saved settings could not be written to '" + path + "' (" + problem +
               ") and are lost");
  }
}

void SqliteSettingsStore::Impl::close() {
  select.reset();
  upsert.reset();
  begin.reset();
  commit.reset();
  rollback.reset();
  mark.reset();
  db.reset();
  persistent = false;
  readOnly = false;
  hasTable = false;
}

// SQLite does not wait for some locks, such as two connections setting up the same new file at
// once, so a busy open is tried again for as long as the busy timeout.
OpenResult SqliteSettingsStore::Impl::openWaitingForOthers() {
  return open(kBusyTimeoutMs, std::chrono::milliseconds(kBusyTimeoutMs));
}

OpenResult SqliteSettingsStore::Impl::open(int busyWaitMs, std::chrono::milliseconds keepTrying) {
  struct stat st = {};
  const bool existed = ::lstat(path.c_str(), &st) == 0;
  const auto deadline = std::chrono::steady_clock::now() + keepTrying;
  OpenResult result = openFile(false, busyWaitMs);
  while (result.busy && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    result = openFile(false, busyWaitMs);
  }
  // A read-only medium, a full disk, no free inodes or another program's lock keep SQLite from
  // making or locking what it needs to write; what the file holds can still be read.
  if (result.cannotWrite.empty()) return result;
  result.cannotWrite = withDiskLooked(result.cannotWrite, path);
  if (!existed) return awaitMaking(result);
  // With no -wal file or journal beside it the database file alone holds everything.
  if (!holdsAllItKeeps(path)) return result;
  return readAsItLies(result, busyWaitMs);
}

OpenResult SqliteSettingsStore::Impl::readAsItLies(const OpenResult& blocked, int busyWaitMs) {
  OpenResult result = openFile(true, busyWaitMs);
  if (result.outcome == OpenOutcome::Ok) {
    readOnlyReason = blocked.cannotWrite;
    return result;
  }
  // What such a read finds is never called damage: the file may be changing under it, and a
  // file that cannot be written cannot be moved aside and replaced either.
  close();
  return {OpenOutcome::Unavailable, blocked.reason + "; read as it lies: " + result.reason};
}

// A new store that cannot be made leaves no file behind, not even an empty one: it starts empty
// in memory and is made once it can be.
OpenResult SqliteSettingsStore::Impl::awaitMaking(const OpenResult& blocked) {
  close();
  // A busy new file is another program's making, not ours to clear away.
  if (!blocked.busy) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
      struct stat st = {};
      const std::string file = path + suffix;
      if (::lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0) {
        ::unlink(file.c_str());
      }
    }
  }
  std::error_code ec;
  if (!std::filesystem::is_directory(std::filesystem::path(path).parent_path(), ec)) {
    return {OpenOutcome::Unavailable, blocked.reason};
  }
  persistent = true;
  readOnly = true;
  readOnlyReason = blocked.cannotWrite;
  openedId = 0;
  return {OpenOutcome::Ok, ""};
}

OpenResult SqliteSettingsStore::Impl::openFile(bool immutable, int busyWaitMs) {
  close();
  if (isEmptyBesideAWal(path)) return {OpenOutcome::Damaged, "empty, beside a -wal file", false};
  // SQLite keeps its -wal file beside the name it opens: a save of several names (hard links)
  // has one for each, and one left beside a name not used last would lay old pages over newer
  // ones. Such a save is read as it lies, never written, until it has one name.
  struct stat st = {};
  if (!immutable && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink > 1) {
    return {OpenOutcome::Unavailable, "it has other names", false,
            "the save file has other names (hard links)"};
  }
  sqlite3* raw = nullptr;
  // The path is absolute, so SQLite never takes it for a URI; links were resolved already.
  const int rc =
      immutable
          ? sqlite3_open_v2(immutableUri(path).c_str(), &raw,
                            SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOFOLLOW, nullptr)
          : sqlite3_open_v2(path.c_str(), &raw,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW,
                            nullptr);
  db.reset(raw);
  if (rc != SQLITE_OK) return openFailure(raw, rc);
  sqlite3_extended_result_codes(raw, 1);
  const bool writable = sqlite3_db_readonly(raw, "main") == 0;
  if (options.holdFile && !options.holdFile(path, writable)) {
    return {OpenOutcome::Unavailable, "another copy of the game holds it", true,
            writable ? "the save file is in use by another copy of the game" : ""};
  }
  sqlite3_busy_timeout(raw, busyWaitMs);
  // Closing would fold the -wal file into a file that may be damaged and delete it; until the
  // checks pass, whatever lies on disk stays as it is so it can be moved aside intact.
  sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  std::string damage;
  if (const int checkRc = integrityCheck(raw, damage); checkRc != SQLITE_OK) {
    return failure(raw, checkRc, "checking it");
  }
  if (!damage.empty()) return {OpenOutcome::Damaged, "integrity check: " + damage};
  std::string id;
  if (const int idRc = queryText(raw, "PRAGMA user_version", id); idRc != SQLITE_OK) {
    return failure(raw, idRc, "reading its id");
  }
  openedId = static_cast<uint32_t>(std::stoul(id.empty() ? "0" : id));
  if (expectedId && openedId != *expectedId) {
    return {OpenOutcome::Unavailable, "another save has taken its place"};
  }
  // A file SQLite opened read-only is still read: what the player has is in it.
  readOnly = !writable;
  if (readOnly) readOnlyReason = saveFailureReason(SQLITE_READONLY, 0);
  OpenResult result = readOnly ? checkShape() : configure();
  if (result.outcome == OpenOutcome::Ok && readOnly && hasTable) result = prepareStatements();
  if (result.outcome != OpenOutcome::Ok) return result;
  if (!readOnly) markAsOurs();
  sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  sqlite3_busy_timeout(raw, kWriteWaitMs);
  persistent = true;
  return result;
}

OpenResult SqliteSettingsStore::Impl::configure() {
  // Judged before anything is changed in it, journal mode included.
  OpenResult result = checkShape();
  if (result.outcome != OpenOutcome::Ok) return result;
  const bool wal = options.journal == SqliteStoreOptions::Journal::Wal;
  std::string mode;
  int rc =
      queryText(db.get(), wal ? "PRAGMA journal_mode=WAL" : "PRAGMA journal_mode=DELETE", mode);
  if (rc != SQLITE_OK) return failure(db.get(), rc, "setting its journal mode");
  if (mode != (wal ? "wal" : "delete")) {
    Log::warning("settings: '" + path + "' stays in journal mode '" + mode + "'");
  }
  const bool full = options.sync == SqliteStoreOptions::Sync::Full;
  rc = sqlite3_exec(db.get(), full ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL",
                    nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return failure(db.get(), rc, "setting its sync mode");
  rc = sqlite3_exec(db.get(),
                    "CREATE TABLE IF NOT EXISTS settings ("
                    "key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value) WITHOUT ROWID",
                    nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return failure(db.get(), rc, "creating the table");
  return prepareStatements();
}

// Another program's database is kept as it is, never given our table: only an empty file or one
// that already holds the settings table is ours.
OpenResult SqliteSettingsStore::Impl::checkShape() {
  std::string tables, ours;
  int rc = queryText(db.get(), "SELECT count(*) FROM sqlite_schema", tables);
  if (rc == SQLITE_OK) {
    rc = queryText(db.get(),
                   "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'settings'",
                   ours);
  }
  if (rc != SQLITE_OK) return failure(db.get(), rc, "reading its tables");
  if (tables != "0" && ours == "0") {
    return {OpenOutcome::Damaged, "another database: it has no settings table", false, "",
            "foreign"};
  }
  // An empty file is a new store, read as one with nothing in it.
  hasTable = ours != "0";
  return {OpenOutcome::Ok, ""};
}

OpenResult SqliteSettingsStore::Impl::prepareStatements() {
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
    const int rc = prepare(db.get(), sql, *statement);
    if (rc != SQLITE_OK) return failure(db.get(), rc, "reading the table");
  }
  return {OpenOutcome::Ok, ""};
}

OpenResult SqliteSettingsStore::Impl::replaceDamaged(const OpenResult& damaged) {
  close();
  const uint32_t id = SaveCopies::storeIdOf(path);
  const MoveResult moved = moveAside(path, damaged.kind, options.clock);
  if (moved.backup.empty()) {
    return {OpenOutcome::Unavailable,
            "it cannot be used (" + damaged.reason + ") and " + moved.error};
  }
  const std::string copy = copies ? copies->restore(id) : "";
  recovery = copy.empty() ? Recovery::StartedAfresh : Recovery::Restored;
  Log::warning("settings: '" + path + "' cannot be used (" + damaged.reason + "); moved it to '" +
               moved.backup + "' and " +
               (copy.empty() ? "started a fresh store" : "restored the copy '" + copy + "'"));
  return openWaitingForOthers();
}

// SQLite would fold another database's -wal file into this one, or delete one it finds without
// its database; such files are kept aside untouched instead.
bool SqliteSettingsStore::Impl::keepForeignSidecarsAside() {
  const ForeignSidecars foreign = findForeignSidecars(path);
  if (foreign.suffixes.empty()) return true;
  const MoveResult moved = moveSidecarsAside(path, foreign.suffixes, options.clock);
  if (moved.backup.empty()) {
    Log::error("settings: '" + path + "': " + foreign.reason + ", and it " + moved.error);
    return false;
  }
  std::string files;
  for (const std::string& suffix : foreign.suffixes) {
    files += (files.empty() ? "'" : " and '") + moved.backup + suffix + "'";
  }
  Log::warning("settings: '" + path + "': " + foreign.reason + "; moved it aside to " + files);
  return true;
}

// A store without an id gets one, and the file header carries it from then on.
void SqliteSettingsStore::Impl::markAsOurs() {
  std::string answer;
  if (queryText(db.get(), "PRAGMA user_version", answer) != SQLITE_OK) return;
  uint32_t id = static_cast<uint32_t>(std::stoul(answer.empty() ? "0" : answer));
  if (id == 0) {
    id = (std::random_device{}() & 0x7fffffffu) | 1u;
    const std::string set = "PRAGMA user_version = " + std::to_string(id);
    if (sqlite3_exec(db.get(), set.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) return;
    sqlite3_exec(db.get(), "PRAGMA wal_checkpoint(PASSIVE)", nullptr, nullptr, nullptr);
  }
  openedId = id;
  prepare(db.get(), ("PRAGMA user_version = " + std::to_string(id)).c_str(), mark);
}

void SqliteSettingsStore::Impl::logError(const std::string& what, int rc) const {
  Log::error("settings: " + what + " in '" + path + "': " + errorText(db.get(), rc));
}

const Value* SqliteSettingsStore::Impl::overlay(const std::string& key) const {
  if (auto it = pending.find(key); it != pending.end()) return &it->second;
  if (auto it = unwritten.find(key); it != unwritten.end()) return &it->second;
  return nullptr;
}

// Leaves the row of `key` on the select statement, for the caller to read while it holds a
// StatementUse of it.
bool SqliteSettingsStore::Impl::findRow(const std::string& key) const {
  sqlite3_stmt* statement = select.get();
  int rc = sqlite3_bind_text64(statement, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
  if (rc == SQLITE_OK) rc = sqlite3_step(statement);
  if (rc == SQLITE_ROW) return true;
  if (rc != SQLITE_DONE) logError("cannot read '" + key + "'", rc);
  return false;
}

// A value set in this run wins over the file; one of another type gives the fallback.
template <typename T, typename Read>
T SqliteSettingsStore::Impl::lookup(const std::string& key, ValueType type, const T& fallback,
                                    Read read) const {
  if (const Value* value = overlay(key)) {
    const T* typed = std::get_if<T>(value);
    return typed != nullptr ? *typed : fallback;
  }
  if (!select) return fallback;
  StatementUse use(select.get());
  if (!findRow(key) || rowType(select.get()) != type) return fallback;
  return read(select.get());
}

void SqliteSettingsStore::Impl::save() {
  for (auto& [key, value] : pending) unwritten[key] = std::move(value);
  pending.clear();
  // While a write is failing, the next try waits for its time: a save never waits for one.
  if (problem.empty()) write();
}

// Writes every unwritten setting in one transaction; the sets of several saves that could not be
// written go in together, so no save is ever half in the file.
bool SqliteSettingsStore::Impl::write() {
  if (unwritten.empty()) return true;
  if (!persistent || readOnly || !db) return false;
  Log::debug("settings: writing" + describe(unwritten));
  int rc = writeRows();
  rollBackIfOpen();
  // The -wal file only grows until a checkpoint: on a full disk, folding it into the database
  // lets the commit use its room again.
  if (rc != SQLITE_OK && ((rc & 0xff) == SQLITE_FULL || diskIsFull(path)) &&
      sqlite3_exec(db.get(), "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr) ==
          SQLITE_OK) {
    rc = writeRows();
    rollBackIfOpen();
  }
  if (rc != SQLITE_OK) {
    noteFailure(withDiskLooked(saveFailureReason(rc, sqlite3_system_errno(db.get())), path));
    return false;
  }
  unwritten.clear();
  Log::debug("settings: written");
  keepFilesDurable();
  // A reader of a rollback-journal file would hold the writes up; such a store keeps no copies.
  if (copies && options.journal == SqliteStoreOptions::Journal::Wal) copies->copySoon();
  if (!problem.empty()) {
    Log::info("settings: saving to '" + path + "' works again");
    problem.clear();
  }
  return true;
}

void SqliteSettingsStore::Impl::rollBackIfOpen() {
  if (sqlite3_get_autocommit(db.get()) != 0) return;
  StatementUse use(rollback.get());
  sqlite3_step(rollback.get());
}

int SqliteSettingsStore::Impl::writeRows() {
  {
    StatementUse use(begin.get());
    if (const int rc = sqlite3_step(begin.get()); rc != SQLITE_DONE) return rc;
  }
  if (mark) {
    StatementUse use(mark.get());
    if (const int rc = sqlite3_step(mark.get()); rc != SQLITE_DONE) return rc;
  }
  for (const auto& [key, value] : unwritten) {
    StatementUse use(upsert.get());
    int rc =
        sqlite3_bind_text64(upsert.get(), 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
    if (rc == SQLITE_OK) rc = bindValue(upsert.get(), value);
    if (rc == SQLITE_OK) rc = sqlite3_step(upsert.get());
    if (rc != SQLITE_DONE) return rc;
  }
  StatementUse use(commit.get());
  const int rc = sqlite3_step(commit.get());
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

void SqliteSettingsStore::Impl::noteFailure(const std::string& reason) {
  if (reason != problem) {
    Log::warning("settings: cannot save to '" + path + "' (" + reason +
                 "); progress is kept in memory and saving is tried again");
  }
  problem = reason;
  nextRetry = std::chrono::steady_clock::now() + options.retryInterval;
}

// A file that was read-only may have become writable; SQLite only notices on a fresh open, and
// only once no connection of this process holds the file read-only.
void SqliteSettingsStore::Impl::reopenIfReadOnly(int busyWaitMs) {
  if (!readOnly) return;
  const OpenResult result = open(busyWaitMs, std::chrono::milliseconds(0));
  if (result.outcome != OpenOutcome::Ok) {
    // The file changed under us; whatever it is now, it is not written over.
    close();
    Log::error("settings: '" + path + "' cannot be opened again (" + result.reason +
               "); settings stay in memory");
    return;
  }
  if (readOnly) noteFailure(readOnlyReason);
}

// Tried only while something waits to be written; a file opened anew waits for no lock, so a
// try costs an open of a small file, never a frame.
void SqliteSettingsStore::Impl::retry(bool force) {
  if (problem.empty() || !persistent || unwritten.empty()) return;
  if (!force && std::chrono::steady_clock::now() < nextRetry) return;
  reopenIfReadOnly(0);
  if (!write()) nextRetry = std::chrono::steady_clock::now() + options.retryInterval;
}

// Copies what is committed through a connection of its own: SQLite writes a consistent copy even
// while the file lives in WAL mode, and sets not yet written stay out of it.
std::string SqliteSettingsStore::Impl::keepCopy() {
  if (!persistent || !db) return {};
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

SettingsStore::ValueType SqliteSettingsStore::typeOf(const std::string& key) const {
  if (const Value* value = impl_->overlay(key)) {
    constexpr ValueType kByIndex[] = {ValueType::Int, ValueType::Long, ValueType::Bool,
                                      ValueType::Text};
    return kByIndex[value->index()];
  }
  if (!impl_->select) return ValueType::Missing;
  StatementUse use(impl_->select.get());
  return impl_->findRow(key) ? rowType(impl_->select.get()) : ValueType::Missing;
}

int32_t SqliteSettingsStore::getInt(const std::string& key, int32_t fallback) const {
  return impl_->lookup(key, ValueType::Int, fallback, [](sqlite3_stmt* s) {
    return static_cast<int32_t>(sqlite3_column_int64(s, 1));
  });
}

int64_t SqliteSettingsStore::getLong(const std::string& key, int64_t fallback) const {
  return impl_->lookup(key, ValueType::Long, fallback,
                       [](sqlite3_stmt* s) { return sqlite3_column_int64(s, 1); });
}

bool SqliteSettingsStore::getBool(const std::string& key, bool fallback) const {
  return impl_->lookup(key, ValueType::Bool, fallback,
                       [](sqlite3_stmt* s) { return sqlite3_column_int64(s, 1) != 0; });
}

std::string SqliteSettingsStore::getString(const std::string& key,
                                           const std::string& fallback) const {
  return impl_->lookup(key, ValueType::Text, fallback,
                       [](sqlite3_stmt* s) { return std::string(columnText(s, 1)); });
}

void SqliteSettingsStore::setInt(const std::string& key, int32_t value) {
  impl_->pending[key] = value;
}

void SqliteSettingsStore::setLong(const std::string& key, int64_t value) {
  impl_->pending[key] = value;
}

void SqliteSettingsStore::setBool(const std::string& key, bool value) {
  impl_->pending[key] = value;
}

void SqliteSettingsStore::setString(const std::string& key, const std::string& value) {
  impl_->pending[key] = value;
}

std::string SqliteSettingsStore::keepCopy() {
  return impl_->keepCopy();
}

void SqliteSettingsStore::commit() {
  impl_->save();
}

std::string SqliteSettingsStore::saveProblem() const {
  return impl_->problem;
}

void SqliteSettingsStore::retrySaving() {
  impl_->retry(false);
}

SettingsStore::Recovery SqliteSettingsStore::recovery() const {
  return impl_->recovery;
}

bool SqliteSettingsStore::persistent() const {
  return impl_->persistent;
}

bool SqliteSettingsStore::fileIsSound(const std::string& path) {
  if (isEmptyBesideAWal(path)) return false;  // opening it would delete the -wal file
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
  const Db db(raw);
  if (rc != SQLITE_OK) return false;
  sqlite3_busy_timeout(raw, kBusyTimeoutMs);
  std::string problem;
  return integrityCheck(raw, problem) == SQLITE_OK && problem.empty();
}

}  // namespace nimbrel::platform
