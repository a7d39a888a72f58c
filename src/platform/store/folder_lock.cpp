#include "platform/store/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/base/log.h"

namespace nimbrel::platform {

namespace {

// The holder writes its id just after it takes the lock; a reader may come in between.
std::string holderId(int fd) {
  for (int attempt = 0; attempt < 20; ++attempt) {
    char buffer[32] = {};
    const ssize_t n = ::pread(fd, buffer, sizeof buffer - 1, 0);
    std::string id(buffer, n > 0 ? static_cast<size_t>(n) : 0);
    while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
    if (!id.empty()) return id;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return "unknown";
}

void writeOwnId(int fd) {
  const std::string id = std::to_string(::getpid()) + "\n";
  if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, id.data(), id.size(), 0) < 0) {
    Log::warning(std::string("cannot write the process id into the lock file: ") +
                 std::strerror(errno));
  }
}

}  // namespace

FolderLock::FolderLock(const std::string& folder) {
  const std::string path = (std::filesystem::path(folder) / kLockFileName).string();
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  const bool writable = fd_ >= 0;
  if (!writable) fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) {
    Log::warning("cannot make the lock file '" + path + "' (" + std::strerror(errno) +
                 "); another copy of the game could use the same folder");
    return;
  }
  if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    const std::string holder = error == EWOULDBLOCK ? holderId(fd_) : "";
    ::close(fd_);
    fd_ = -1;
    if (error != EWOULDBLOCK) {
      Log::warning("cannot lock the data folder '" + folder + "' (" + std::strerror(error) +
                   "); another copy of the game could use the same folder");
      return;
    }
    throw FolderInUse("the data folder '" + folder +
                      "' is in use by another copy of the game (process " + holder + ")");
  }
  if (writable) writeOwnId(fd_);
}

FolderLock::~FolderLock() {
  // The file stays: removing it would let a copy that opened it lock a file no longer there.
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace nimbrel::platform
