#include "platform/store/own_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace nimbrel::platform {

OwnFile::OwnFile(const std::string& path, int flags) {
  // Not blocking: a FIFO put in the file's place would hold the open until someone wrote to it.
  fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0644);
  if (fd < 0) {
    problem = errno == ELOOP ? "it is a link, which is not followed" : std::strerror(errno);
    return;
  }
  struct stat st = {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    problem = "it is not a file";
    ::close(fd);
    fd = -1;
    return;
  }
  sharedName = st.st_nlink > 1;
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
}

OwnFile::~OwnFile() {
  if (fd >= 0) ::close(fd);
}

int OwnFile::release() {
  const int out = fd;
  fd = -1;
  return out;
}

}  // namespace nimbrel::platform
