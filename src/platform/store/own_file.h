#pragma once

#include <string>

namespace nimbrel::platform {

/// A file the game makes or writes in its data folder, opened where its name is and nowhere
/// else: a link at that name is never followed, and a FIFO or device is never opened for good.
struct OwnFile {
  int fd = -1;              // -1 when it cannot be used
  bool sharedName = false;  // the file has other names too (a hard link), so it is not ours alone
  std::string problem;      // why it cannot be used

  /// Opens `path` with the open(2) `flags` (O_CREAT makes it, mode 0644).
  OwnFile(const std::string& path, int flags);
  ~OwnFile();
  OwnFile(const OwnFile&) = delete;
  OwnFile& operator=(const OwnFile&) = delete;
  /// Hands the descriptor over: the caller closes it.
  int release();
};

}  // namespace nimbrel::platform
