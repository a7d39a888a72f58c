#include "platform/store/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>

#include "platform/base/log.h"
#include "platform/store/data_folder.h"
#include "platform/store/own_file.h"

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

std::string lockFileOf(const std::filesystem::path& folder) {
  return (folder / kLockFileName).string();
}

// The process id in a folder's lock file while another copy holds it; empty when none does.
std::string folderHolder(const std::string& folder) {
  OwnFile file(lockFileOf(folder), O_RDONLY);
  // A shared lock, so that copies asking at once do not stand in each other's way.
  if (file.fd < 0 || ::flock(file.fd, LOCK_SH | LOCK_NB) == 0) return {};
  return errno == EWOULDBLOCK ? holderId(file.fd) : "";
}

// Names the copy that holds the save: the one holding this folder or the save's own folder.
std::string saveInUse(const std::string& folder, const std::string& save) {
  std::error_code ec;
  const std::filesystem::path real = std::filesystem::canonical(save, ec);
  std::string holder = folderHolder(folder);
  if (holder.empty() && !ec) holder = folderHolder(real.parent_path().string());
  return "the save '" + (ec ? save : real.string()) + "' is in use by another copy of the game" +
         (holder.empty() ? "" : " (process " + holder + ")");
}

}  // namespace

FolderLock::FolderLock(const std::string& folder) {
  const std::string save = (std::filesystem::path(folder) / kSettingsFileName).string();
  if (takeSave(save, true, true) == Hold::Conflict) throw FolderInUse(saveInUse(folder, save));
  try {
    takeFolder(folder);
  } catch (...) {
    releaseSave();
    throw;
  }
}

FolderLock::~FolderLock() {
  // The file stays: removing it would let a copy that opened it lock a file no longer there.
  if (fd_ >= 0) ::close(fd_);
  releaseSave();
}

void FolderLock::takeFolder(const std::string& folder) {
  const std::string path = lockFileOf(folder);
  auto file = std::make_unique<OwnFile>(path, O_RDWR | O_CREAT);
  const bool writable = file->fd >= 0;
  if (!writable) file = std::make_unique<OwnFile>(path, O_RDONLY);
  if (file->fd < 0) {
    Log::warning("cannot use the lock file '" + path + "' (" + file->problem +
                 "); another copy of the game could use the same folder");
    return;
  }
  fd_ = file->release();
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
  // A file of other names too is someone's else as well: it is locked, never rewritten.
  if (writable && !file->sharedName) writeOwnId(fd_);
}

FolderLock::Hold FolderLock::takeSave(const std::string& path, bool write, bool orRead) {
#ifdef __EMSCRIPTEN__
  // A page's files are its own: no link reaches them from anywhere else.
  (void)path, (void)write, (void)orRead;
  return Hold::None;
#else
  // SQLite locks the bytes from 0x40000000 to 0x400001ff of a database; this one lies just past
  // them, so the save's own lock and SQLite's never meet.
  constexpr off_t kSaveLockByte = 0x40000200;
  // Followed through links on purpose: the lock belongs to the file the save really is.
  constexpr int kFlags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  int fd = ::open(path.c_str(), (write ? O_RDWR : O_RDONLY) | kFlags);
  if (fd < 0 && write && orRead && errno != ENOENT) {
    write = false;
    fd = ::open(path.c_str(), O_RDONLY | kFlags);
  }
  if (fd < 0) return Hold::None;  // nothing there yet that another folder could reach
  struct stat st = {};
  struct flock range = {};
  range.l_type = write ? F_WRLCK : F_RDLCK;
  range.l_whence = SEEK_SET;
  range.l_start = kSaveLockByte;
  range.l_len = 1;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return Hold::None;
  }
  if (::fcntl(fd, F_OFD_SETLK, &range) != 0) {
    const int error = errno;
    ::close(fd);
    if (error == EAGAIN || error == EACCES) return Hold::Conflict;
    Log::warning("cannot lock the save '" + path + "' (" + std::strerror(error) +
                 "); another copy of the game could reach it from another folder");
    return Hold::None;
  }
  saveFd_ = fd;
  saveWrite_ = write;
  return Hold::Held;
#endif
}

bool FolderLock::holdSave(const std::string& path, bool write) {
  struct stat now = {};
  if (::stat(path.c_str(), &now) != 0) return true;
  struct stat held = {};
  if (saveFd_ >= 0 && ::fstat(saveFd_, &held) == 0 && held.st_dev == now.st_dev &&
      held.st_ino == now.st_ino && (saveWrite_ || !write)) {
    return true;
  }
  // One copy holds one file: a lock of this process on another file or of the weaker kind would
  // stand in the way of its own.
  releaseSave();
  return takeSave(path, write, false) != Hold::Conflict;
}

void FolderLock::releaseSave() {
  if (saveFd_ >= 0) ::close(saveFd_);
  saveFd_ = -1;
  saveWrite_ = false;
}

}  // namespace nimbrel::platform
