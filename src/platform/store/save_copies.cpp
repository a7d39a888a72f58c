/*
 * Makes, rotates and restores copies of an SQLite save. A request sets a flag that a worker
 * thread, started by the first request, turns into a copy; the mutex guards the flags but is not
 * held while copying. Making a copy and restoring one run the same way: clear leftovers of dead
 * processes, write under a temporary name, sync, check, then move to the final name without
 * replacing anything. The numbered file names are the only record of which copies exist, so the
 * folder is listed afresh each time.
 */
#include "platform/store/save_copies.h"

#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string_view>
#include <system_error>

#include "platform/base/log.h"

namespace nimbrel::platform {

namespace {

namespace fs = std::filesystem;

constexpr int kBusyTimeoutMs = 5000;
constexpr std::string_view kCopy = ".copy-";
constexpr std::string_view kTemporary = ".tmp-";
constexpr std::string_view kRestoring = ".restoring-";
// The length is given because the magic ends in a NUL, which a view made from the bare literal
// would drop.
constexpr std::string_view kMagic{"SQLite format 3\0", 16};
constexpr size_t kHeaderSize = 100;
constexpr size_t kUserVersionOffset = 60;

struct DbCloser {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Db = std::unique_ptr<sqlite3, DbCloser>;

Db openReadOnly(const std::string& file) {
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
  // Owned before the result is checked, because SQLite usually hands out a connection even when
  // opening fails, and that one has to be closed too.
  Db db(raw);
  if (rc != SQLITE_OK) return nullptr;
  sqlite3_busy_timeout(raw, kBusyTimeoutMs);
  return db;
}

// The first column of every row, or nothing when the statement fails.
bool answers(sqlite3* db, const char* sql, std::vector<std::string>& rows) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK) return false;
  const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(raw, sqlite3_finalize);
  int rc;
  while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
    rows.emplace_back(text ? text : "");
  }
  // The loop also ends on an error such as a busy or damaged file, so rows already gathered count
  // only after SQLITE_DONE.
  return rc == SQLITE_DONE;
}

std::string readHeader(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::string header(kHeaderSize, '\0');
  in.read(header.data(), kHeaderSize);
  // A shorter file gives a shorter string, which callers refuse by its size before they index into
  // it.
  header.resize(static_cast<size_t>(in.gcount()));
  return header;
}

bool exists(const std::string& file) {
  std::error_code ec;
  // Looks at the name itself, so a link whose target is missing still counts as there.
  return fs::exists(fs::symlink_status(file, ec));
}

// Makes what was written to `file` lasting; for a folder, the names in it.
bool syncFile(const std::string& file, bool folder = false) {
  const int fd = ::open(file.c_str(), (folder ? O_DIRECTORY : 0) | O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

std::string folderOf(const std::string& file) {
  const fs::path parent = fs::path(file).parent_path();
  // A bare file name has no parent path; its folder is the current one.
  return parent.empty() ? "." : parent.string();
}

// Gives `from` the name `to` unless `to` is taken. Returns 0 or the errno.
int moveNoReplace(const std::string& from, const std::string& to) {
  // link() fails when the target name exists, so the check and the claim are one step and another
  // process cannot lose its file to this one.
  if (::link(from.c_str(), to.c_str()) == 0) return ::unlink(from.c_str()) == 0 ? 0 : errno;
  if (errno == EEXIST || errno == ENOENT) return errno;
  // Some file systems have no hard links; there the check and the rename are separate steps.
  if (exists(to)) return EEXIST;
  return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// A number of the process that wrote a temporary file; 0 when the name has none.
pid_t writerOf(std::string_view rest) {
  int pid = 0;
  // Parsing stops at the first character that is no digit: "1234-0" gives 1234.
  const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
  return ec == std::errc() && end != rest.data() ? pid : 0;
}

bool processIsGone(pid_t pid) {
  // Signal 0 sends nothing and only asks whether the process exists. Any error but ESRCH, such as
  // EPERM for another user's process, means it may be alive, so its file is kept.
  return pid > 0 && pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH;
}

std::string uniqueSuffix() {
  static std::atomic<unsigned> counter{0};
  // The process id comes first because writerOf() reads it back; the counter keeps apart the files
  // of one process.
  return std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

}  // namespace

SaveCopies::SaveCopies(std::string savePath, int kept, std::chrono::milliseconds interval)
    : path_(std::move(savePath)), kept_(std::max(kept, 1)), interval_(interval) {}

SaveCopies::~SaveCopies() {
  {
    const std::lock_guard lock(mutex_);
    // Set under the mutex, so the worker cannot check the flag, miss the change and then sleep
    // through the wake-up.
    stopping_ = true;
  }
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
}

void SaveCopies::copySoon() {
#ifndef __EMSCRIPTEN__
  {
    const std::lock_guard lock(mutex_);
    wanted_ = true;
    // Checked under the mutex, so two callers at once start only one worker.
    if (!worker_.joinable()) worker_ = std::thread([this] { work(); });
  }
  wake_.notify_all();
#endif
}

void SaveCopies::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return wanted_ || stopping_; });
    // Reached without a request only when stopping; a request still open at that point is copied
    // first.
    if (!wanted_) return;
    // The commits of the wait all go into the one copy made after it.
    if (lastCopy_) wake_.wait_until(lock, *lastCopy_ + interval_, [&] { return stopping_; });
    // Cleared before the copy starts: a commit that arrives during make() sets it again and gets a
    // copy of its own.
    wanted_ = false;
    lock.unlock();
    make();
    lock.lock();
    lastCopy_ = std::chrono::steady_clock::now();
  }
}

std::vector<std::string> SaveCopies::copies() const {
  const std::string name = fs::path(path_).filename().string() + std::string(kCopy);
  std::vector<std::pair<uint64_t, std::string>> found;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folderOf(path_), ec)) {
    const std::string file = entry.path().filename().string();
    if (file.rfind(name, 0) != 0) continue;
    const std::string_view number = std::string_view(file).substr(name.size());
    uint64_t n = 0;
    const auto [end, parsed] = std::from_chars(number.data(), number.data() + number.size(), n);
    // Only a plain number: "copy-7.tmp-..." is a copy not yet whole.
    if (parsed != std::errc() || end != number.data() + number.size() || number.empty()) continue;
    found.emplace_back(n, entry.path().string());
  }
  // Sorted by number, not by name: copy 10 comes before copy 9, which text order would reverse.
  std::sort(found.begin(), found.end(), std::greater<>());
  std::vector<std::string> files;
  for (auto& [n, file] : found) files.push_back(std::move(file));
  return files;
}

std::string SaveCopies::make() {
  removeLeftovers();
  const Db source = openReadOnly(path_);
  if (!source) {
    Log::error("settings: cannot read '" + path_ + "' to copy it");
    return {};
  }
  const std::string temporary = path_ + std::string(kTemporary) + uniqueSuffix();
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v2(source.get(), "VACUUM INTO ?1", -1, &raw, nullptr);
  const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> vacuum(raw, sqlite3_finalize);
  // SQLITE_STATIC makes SQLite keep the pointer, so the temporary path must outlive the statement;
  // it is declared earlier and so destroyed later.
  if (rc == SQLITE_OK) rc = sqlite3_bind_text(raw, 1, temporary.c_str(), -1, SQLITE_STATIC);
  if (rc == SQLITE_OK) rc = sqlite3_step(raw);
  // The order matters: the file is finished, then synced, then checked by reading it back, all
  // before it gets a copy's name.
  const bool written = rc == SQLITE_DONE && syncFile(temporary) && isSound(temporary);
  if (!written) {
    Log::error("settings: cannot copy '" + path_ + "': " + sqlite3_errmsg(source.get()));
    std::remove(temporary.c_str());
    return {};
  }
  const std::vector<std::string> before = copies();
  uint64_t n = 1;
  if (!before.empty()) {
    const std::string& newest = before.front();
    // Searches from the end, as a folder in the path may contain the same marker. A newest copy
    // ending in ".copy-7" makes this one 8.
    n = std::stoull(newest.substr(newest.rfind(kCopy) + kCopy.size())) + 1;
  }
  std::string copy;
  // Goes on to the next number while the name is taken, for instance by another process that made
  // a copy since the listing.
  for (int moveRc = EEXIST; moveRc == EEXIST; ++n) {
    copy = path_ + std::string(kCopy) + std::to_string(n);
    moveRc = moveNoReplace(temporary, copy);
    if (moveRc != 0 && moveRc != EEXIST) {
      Log::error("settings: cannot name the copy '" + copy + "': " + std::strerror(moveRc));
      std::remove(temporary.c_str());
      return {};
    }
  }
  syncFile(folderOf(path_), true);
  // Only once the new copy is in place does the oldest go.
  const std::vector<std::string> all = copies();
  // The list is newest first, so with 3 kept and 4 found only index 3, the oldest, is removed.
  for (size_t i = static_cast<size_t>(kept_); i < all.size(); ++i) std::remove(all[i].c_str());
  Log::debug("settings: copied '" + path_ + "' to '" + copy + "'");
  return copy;
}

std::string SaveCopies::restore(uint32_t storeId) const {
  removeLeftovers();
  for (const std::string& copy : copies()) {
    if (!isSound(copy, storeId)) {
      Log::warning("settings: the copy '" + copy + "' cannot be trusted; trying an older one");
      continue;
    }
    const std::string temporary = path_ + std::string(kRestoring) + uniqueSuffix();
    std::error_code ec;
    fs::copy_file(copy, temporary, ec);
    // Checked again after copying: the first check covered the copy, this one covers the bytes
    // that will become the save.
    if (ec || !syncFile(temporary) || !isSound(temporary, storeId)) {
      Log::error("settings: cannot restore the copy '" + copy + "' to '" + path_ + "'");
      std::remove(temporary.c_str());
      continue;
    }
    const int rc = moveNoReplace(temporary, path_);
    if (rc != 0) {
      Log::error("settings: cannot put the copy '" + copy + "' in place of '" + path_ +
                 "': " + std::strerror(rc));
      std::remove(temporary.c_str());
      // Gives up instead of trying an older copy, since the obstacle is the save's own name and
      // not this copy.
      return {};
    }
    syncFile(folderOf(path_), true);
    return copy;
  }
  return {};
}

uint32_t SaveCopies::storeIdOf(const std::string& file) {
  const std::string header = readHeader(file);
  if (header.size() < kHeaderSize || header.compare(0, kMagic.size(), kMagic) != 0) return 0;
  uint32_t id = 0;
  for (size_t i = 0; i < 4; ++i) {
    // The header stores the number with its high byte first: bytes 0, 0, 1, 2 give 258.
    id = (id << 8) | static_cast<unsigned char>(header[kUserVersionOffset + i]);
  }
  return id;
}

bool SaveCopies::isSound(const std::string& file, uint32_t storeId) {
  std::error_code ec;
  // The status is that of the name itself, so a link is refused even when it leads to a sound
  // file.
  if (!fs::is_regular_file(fs::symlink_status(file, ec))) return false;
  const std::string header = readHeader(file);
  if (header.size() < kHeaderSize || header.compare(0, kMagic.size(), kMagic) != 0) return false;
  // Copies are written with a rollback journal and never changed: a WAL-mode header or a
  // journal beside one is another file's, and opening it would change it.
  if (header[18] != 1 || header[19] != 1) return false;
  if (exists(file + "-journal") || exists(file + "-wal")) return false;
  if (storeId != 0 && storeIdOf(file) != storeId) return false;
  const Db db = openReadOnly(file);
  if (!db) return false;
  std::vector<std::string> check, tables, others, columns;
  if (!answers(db.get(), "PRAGMA integrity_check", check) ||
      check != std::vector<std::string>{"ok"})
    return false;
  // Nothing but the settings table, with the columns the store reads.
  return answers(db.get(), "SELECT name FROM sqlite_schema WHERE type = 'table'", tables) &&
         tables == std::vector<std::string>{"settings"} &&
         answers(db.get(), "SELECT name FROM sqlite_schema WHERE tbl_name <> 'settings'", others) &&
         others.empty() &&
         answers(db.get(), "SELECT key || type || value FROM settings LIMIT 0", columns);
}

// Temporary files of a copy or restore whose process was killed half-way; never trusted, only
// removed.
void SaveCopies::removeLeftovers() const {
  const std::string name = fs::path(path_).filename().string();
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folderOf(path_), ec)) {
    const std::string file = entry.path().filename().string();
    if (file.rfind(name, 0) != 0) continue;
    const std::string_view rest = std::string_view(file).substr(name.size());
    // A leftover goes only when its name carries a process id and that process is gone, so a copy
    // another running process is still writing stays.
    for (const std::string_view kind : {kTemporary, kRestoring}) {
      if (rest.rfind(kind, 0) == 0 && processIsGone(writerOf(rest.substr(kind.size())))) {
        fs::remove(entry.path(), ec);
      }
    }
  }
}

}  // namespace nimbrel::platform
