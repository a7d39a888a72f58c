#pragma once

#include <stdexcept>
#include <string>

namespace nimbrel::platform {

/// The lock file's name inside the data folder.
inline constexpr char kLockFileName[] = "nimbrel.lock";

/// Another copy of the game holds the data folder or its save.
class FolderInUse : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Keeps a data folder and its save to this process for as long as it lives, so two copies of
/// the game never write over each other's progress. The save's lock is on its file itself, so a
/// save reached from two folders (a link of either kind) is one copy's alone. The locks are the
/// system's, so they end with the process however the process ends.
class FolderLock {
 public:
  /// Takes the save's lock, then the folder's, before anything is written. Throws FolderInUse,
  /// naming the other copy's process id where it can, when another process holds either. Where
  /// no lock can be had (a read-only folder, a file system without locks) the folder is used
  /// without one, with a warning; a lock file that is a link is left alone.
  explicit FolderLock(const std::string& folder);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  /// Holds the save file at `path`, followed through links, in place of the one held so far: a
  /// lock that keeps every other copy out when `write`, else one that keeps out only a copy that
  /// writes. Call it once the store has the file open and before it reads or writes: the file
  /// given up is closed, and with it this process's other locks on it. False when another copy
  /// of the game holds the file.
  bool holdSave(const std::string& path, bool write);

 private:
  enum class Hold { Held, Conflict, None };
  Hold takeSave(const std::string& path, bool write, bool orRead);
  void releaseSave();
  void takeFolder(const std::string& folder);

  int fd_ = -1;
  int saveFd_ = -1;
  bool saveWrite_ = false;
};

}  // namespace nimbrel::platform
