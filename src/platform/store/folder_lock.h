#pragma once

#include <stdexcept>
#include <string>

namespace nimbrel::platform {

/// The lock file's name inside the data folder.
inline constexpr char kLockFileName[] = "nimbrel.lock";

/// Another copy of the game holds the data folder.
class FolderInUse : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Keeps a data folder to this process for as long as it lives, so two copies of the game never
/// write over each other's progress. The lock is the system's, so it ends with the process
/// however the process ends.
class FolderLock {
 public:
  /// Takes the folder's lock. Throws FolderInUse, naming the other copy's process id, when
  /// another process holds it. A folder where no lock can be had (a read-only folder, a file
  /// system without locks) is used without one, with a warning.
  explicit FolderLock(const std::string& folder);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace nimbrel::platform
