/*
 * Turns a byte string into a database file through two SQLite connections, one holding the image
 * in memory and one open on the target; each sits in a Db, which closes it on early returns too.
 */
#include "platform/store/sqlite_image.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstring>

namespace nimbrel::platform {

namespace {

struct Db {
  sqlite3* db = nullptr;
  ~Db() { sqlite3_close(db); }
};

// An in-memory database that owns a copy of the bytes.
bool openImage(const std::string& bytes, Db& memory) {
  if (sqlite3_open(":memory:", &memory.db) != SQLITE_OK) return false;
  const sqlite3_int64 size = sqlite3_int64(bytes.size());
  // SQLite will free this buffer, so it must come from SQLite's allocator; a request for 0 bytes
  // would return null and pass for a failed allocation.
  auto* copy = static_cast<unsigned char*>(sqlite3_malloc64(bytes.empty() ? 1 : bytes.size()));
  if (!copy) return false;
  if (!bytes.empty()) std::memcpy(copy, bytes.data(), bytes.size());
  // FREEONCLOSE gives the copy to SQLite even when this call fails, so it is not freed here.
  return sqlite3_deserialize(memory.db, "main", copy, size, size,
                             SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE) ==
         SQLITE_OK;
}

}  // namespace

bool writeDatabaseImage(const std::string& bytes, const std::string& path) {
  Db memory;
  if (!openImage(bytes, memory)) return false;
  Db file;
  if (sqlite3_open(path.c_str(), &file.db) != SQLITE_OK) return false;
  sqlite3_backup* backup = sqlite3_backup_init(file.db, "main", memory.db, "main");
  if (!backup) return false;
  const int stepped = sqlite3_backup_step(backup, -1);
  // Finished before file.db is closed: sqlite3_close refuses with SQLITE_BUSY while a backup is
  // open.
  sqlite3_backup_finish(backup);
  if (stepped == SQLITE_DONE) return true;
  sqlite3_close(file.db);
  // Null turns the destructor's close into a no-op, not a second close.
  file.db = nullptr;
  std::remove(path.c_str());
  return false;
}

}  // namespace nimbrel::platform
