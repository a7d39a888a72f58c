#pragma once

#include <string>

namespace nimbrel::platform {

/// Writes the bytes of a database file to a new file at path the way SQLite copies a database:
/// read into an in-memory database, then backed up page by page, so damage inside the pages is
/// kept. False (and no file) when SQLite cannot read the bytes as a database at all.
bool writeDatabaseImage(const std::string& bytes, const std::string& path);

}  // namespace nimbrel::platform
