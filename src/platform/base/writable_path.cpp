/*
 * Checks whether paths can be read, written or created, and writes whole files. Each public
 * function answers with an empty string for success and a readable reason otherwise. The checks
 * describe only the moment they run, so writeWholeFile still detects and reports its own failures.
 */
#include "platform/base/writable_path.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace nimbrel::platform {

namespace fs = std::filesystem;

namespace {

std::string quoted(const fs::path& p) {
  std::string text = p.string();
  text.insert(text.begin(), '\'');
  text.push_back('\'');
  return text;
}

std::string lastError() {
  return std::strerror(errno);
}

// The folder itself must exist: the program makes no folder for a file it is asked to write.
std::string whyNotWritableFolder(const fs::path& folder) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return "the folder " + quoted(folder) + " does not exist";
  // Creating an entry in a folder takes search permission as well as write permission.
  if (::access(folder.c_str(), W_OK | X_OK) != 0)
    return "the folder " + quoted(folder) + " cannot be written (" + lastError() + ")";
  return "";
}

}  // namespace

std::string whyFileNotWritable(const std::string& path) {
  const fs::path file(path);
  std::error_code ec;
  // symlink_status looks at the link itself, so a dangling link lands in this branch instead of
  // passing for a file yet to be made.
  if (fs::exists(fs::symlink_status(file, ec))) {
    const fs::file_status target = fs::status(file, ec);
    if (!fs::exists(target)) return "it is a link to nothing";
    if (fs::is_directory(target)) return "it is a folder";
    if (!fs::is_regular_file(target)) return "it is not a regular file";
    if (::access(path.c_str(), W_OK) != 0) return "it cannot be written (" + lastError() + ")";
    return "";
  }
  const fs::path folder = file.parent_path();
  // A bare file name has an empty parent, which stands for the current folder.
  return whyNotWritableFolder(folder.empty() ? fs::path(".") : folder);
}

std::string whyFolderNotUsable(const std::string& path) {
  std::error_code ec;
  // Made absolute so that the climb below ends at the root at the latest. For /data/a/b with only
  // /data present, it stops at /data.
  fs::path folder = fs::absolute(fs::path(path), ec);
  if (ec) return ec.message();
  if (fs::exists(fs::status(folder, ec))) {
    if (!fs::is_directory(folder, ec)) return "it is not a folder";
    return whyNotWritableFolder(folder);
  }
  // Made when missing: the nearest folder above it that exists must take the new one.
  while (folder.has_relative_path() && !fs::exists(fs::status(folder, ec)))
    folder = folder.parent_path();
  // A plain file in the middle of the path also ends the climb, and is refused here.
  if (!fs::is_directory(folder, ec)) return quoted(folder) + " is not a folder";
  if (::access(folder.c_str(), W_OK | X_OK) != 0)
    return "the folder " + quoted(folder) + " cannot be written (" + lastError() + ")";
  return "";
}

std::string whyFileNotReadable(const std::string& path) {
  std::error_code ec;
  const fs::file_status status = fs::status(fs::path(path), ec);
  if (!fs::exists(status)) return "it does not exist";
  if (fs::is_directory(status)) return "it is a folder";
  if (::access(path.c_str(), R_OK) != 0) return "it cannot be read (" + lastError() + ")";
  return "";
}

std::string writeWholeFile(const std::string& path, const std::vector<unsigned char>& bytes) {
  // O_TRUNC drops the old contents at once, so a failure further down cannot bring them back.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return lastError();
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    // An interrupted write stored nothing, so the same bytes are tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += size_t(n);
  }
  // Read before close, which may overwrite errno.
  std::string error = done < bytes.size() ? lastError() : "";
  if (::close(fd) != 0 && error.empty()) error = lastError();
  // Only a regular file is removed; a device or pipe given as path stays.
  if (!error.empty() && fs::is_regular_file(fs::path(path))) ::unlink(path.c_str());
  return error;
}

}  // namespace nimbrel::platform
