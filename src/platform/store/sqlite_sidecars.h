#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace nimbrel::platform {

/// The -wal and -shm files of an SQLite database that SQLite would adopt or throw away though
/// they are not the database's: read from the raw files, before SQLite opens them.
struct ForeignSidecars {
  std::vector<std::string> suffixes;  // "-wal", "-shm": the files to keep aside
  std::string reason;                 // empty when every file belongs
};

/// Judges the files beside `dbPath`. A database marks its WAL as its own by keeping the same
/// user_version (its store id) in its file header and in every page 1 its WAL holds; a file
/// with id 0 is not judged. Files another process has open are never judged.
ForeignSidecars findForeignSidecars(const std::string& dbPath);

/// The user_version in the file header of an SQLite database; 0 when unreadable.
uint32_t fileStoreId(const std::string& dbPath);

}  // namespace nimbrel::platform
