#pragma once

#include <string>

namespace nimbrel::platform {

/// Where a save really lies, so every file of it is opened in one place however its path was
/// written (a link, ".", "..", doubled slashes, a relative path).
struct SavePath {
  /// Absolute, with every link followed; the path as given (made absolute) when it cannot be
  /// resolved, so that opening it fails as the given path would.
  std::string path;
  /// Why nothing may be opened or made there (a link that leads nowhere, a folder or a device
  /// where the file should be); empty when the path can be used.
  std::string problem;
};

/// Resolves `path`. A link whose target is missing is a problem, never a place to make a file.
SavePath resolveSavePath(const std::string& path);

/// An SQLite URI that opens the file at the absolute `path` read-only, as an unchanging file;
/// every character that means something in a URI is escaped.
std::string immutableUri(const std::string& path);

}  // namespace nimbrel::platform
