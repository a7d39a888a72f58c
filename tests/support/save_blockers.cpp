/*
 * Makes file writes fail in three ways: by permissions, by a size limit and by a disk that is
 * truly full. The first two act inside the calling process, on one thread's capabilities and on
 * the process's soft limit. The small disk lives in a forked child, which sends its result back as
 * text through a pipe and as an exit code: 0 for success, 1 for a failed body, 2 for no disk.
 */
#include "support/save_blockers.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace nimbrel::testing {

void runAsAPlayerWould(const std::function<void()>& body) {
  std::thread thread([&] {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (::syscall(SYS_capget, &header, data) == 0) {
      data[0].effective &=
          ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
      ::syscall(SYS_capset, &header, data);
    }
    body();
  });
  thread.join();
}

// By default SIGXFSZ kills a process that writes past the limit; once it is ignored, the write
// fails with EFBIG instead.
FileSizeLimit::FileSizeLimit(unsigned long bytes) {
  ::signal(SIGXFSZ, SIG_IGN);
  rlimit limit{};
  ::getrlimit(RLIMIT_FSIZE, &limit);
  saved_ = limit.rlim_cur;
  // Only the soft limit moves. The hard one stays as it was, so lift can raise the soft one again
  // without privileges.
  limit.rlim_cur = bytes;
  ::setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
  lift();
}

void FileSizeLimit::lift() {
  if (lifted_) return;
  lifted_ = true;
  rlimit limit{};
  ::getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = saved_;
  ::setrlimit(RLIMIT_FSIZE, &limit);
}

namespace {

// A mount namespace of the child's own, so the disk is gone with it; without root, a user
// namespace gives the power to make one.
bool ownMountNamespace() {
  // Read before unshare, since getuid gives the overflow id in a user namespace that has no map
  // yet. For uid 1000 the map becomes "0 1000 1": root inside, the same user outside.
  const uid_t uid = ::getuid();
  if (::unshare(CLONE_NEWNS) != 0) {
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    std::ofstream("/proc/self/setgroups") << "deny";
    std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
  }
  // Private propagation keeps the tmpfs mounted later from showing up in the parent's namespace.
  return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

}  // namespace

std::string onASmallDisk(const std::string& mountPoint, int kilobytes, int inodes,
                         const std::function<std::string()>& body, bool& unavailable) {
  unavailable = false;
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child < 0) return "cannot fork";
  if (child == 0) {
    ::close(pipeFds[0]);
    std::string out;
    int code = 0;
    const std::string options =
        "size=" + std::to_string(kilobytes) + "k,nr_inodes=" + std::to_string(inodes);
    if (!ownMountNamespace() ||
        ::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, options.c_str()) != 0) {
      out = std::string("cannot mount a small disk: ") + std::strerror(errno);
      code = 2;
    } else {
      out = body();
      code = out.empty() ? 0 : 1;
    }
    if (!out.empty()) (void)!::write(pipeFds[1], out.data(), out.size());
    ::_exit(code);
  }
  ::close(pipeFds[1]);
  std::string out;
  char buffer[512];
  // Drained to the end before waitpid: a child with more text than the pipe holds would block in
  // write and never exit.
  for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, n);
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status))
    return "the child was killed by signal " + std::to_string(WTERMSIG(status));
  unavailable = WEXITSTATUS(status) == 2;
  return out;
}

void fillDisk(const std::string& folder, bool inodes) {
  const int fd = ::open((folder + "/filler").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  const std::vector<char> block(4096, 'f');
  while (fd >= 0 && ::write(fd, block.data(), block.size()) > 0) {
  }
  // A last few bytes: the disk takes writes smaller than a block until it has none.
  while (fd >= 0 && ::write(fd, block.data(), 1) > 0) {
  }
  if (fd >= 0) ::close(fd);
  for (int n = 0; inodes; ++n) {
    // An empty file takes an inode but no data block, so this goes on after the last byte is gone.
    const int empty =
        ::open((folder + "/inode-" + std::to_string(n)).c_str(), O_WRONLY | O_CREAT, 0644);
    if (empty < 0) break;
    ::close(empty);
  }
}

}  // namespace nimbrel::testing
