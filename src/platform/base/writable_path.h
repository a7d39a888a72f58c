#pragma once

#include <string>
#include <vector>

namespace nimbrel::platform {

/// Why a file could not be written at `path`, or "" when it can: it must be a regular file or
/// not exist yet, in a folder this program may write. Checks only; opens nothing.
std::string whyFileNotWritable(const std::string& path);

/// Why `path` could not hold the program's files, or "" when it can: a folder this program may
/// write, or one it may create (the nearest folder that exists above it writable).
std::string whyFolderNotUsable(const std::string& path);

/// Why the file at `path` could not be read, or "" when it can.
std::string whyFileNotReadable(const std::string& path);

/// Writes `bytes` as the whole file at `path`, checking every write and the close, since a full
/// disk may only show there. Returns "" when it was written, otherwise why not; a file left
/// half-written is removed.
std::string writeWholeFile(const std::string& path, const std::vector<unsigned char>& bytes);

}  // namespace nimbrel::platform
