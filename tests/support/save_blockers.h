#pragma once

#include <functional>
#include <string>

namespace nimbrel::testing {

/// Runs `body` on a thread without root's power over file permissions, so read-only files and
/// folders stop it as they stop a player. Capabilities belong to a thread: the rest of the
/// process keeps them.
void runAsAPlayerWould(const std::function<void()>& body);

/// A file size limit that stands in for a full disk while it lives: writes past `bytes` fail,
/// though SQLite names the failure an I/O error rather than a full disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(unsigned long bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  void lift();

 private:
  unsigned long saved_ = 0;
  bool lifted_ = false;
};

/// Runs `body` in a child process that has a small disk of its own (a tmpfs of `kilobytes` and
/// `inodes` files) mounted at `mountPoint`, an empty folder: the child sees real ENOSPC. `body`
/// returns what went wrong, empty when nothing did. Returns that, or why it could not run; sets
/// `unavailable` when this machine cannot mount one (no privileges).
std::string onASmallDisk(const std::string& mountPoint, int kilobytes, int inodes,
                         const std::function<std::string()>& body, bool& unavailable);

/// Fills the disk that holds `folder` with one file, `<folder>/filler`, until no byte is left,
/// then with empty files until no inode is left when `inodes`.
void fillDisk(const std::string& folder, bool inodes);

}  // namespace nimbrel::testing
