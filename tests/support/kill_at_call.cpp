#include "support/kill_at_call.h"

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <stddef.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>

namespace nimbrel::testing {

namespace {

#if defined(__x86_64__)
constexpr unsigned kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr unsigned kArch = AUDIT_ARCH_AARCH64;
#else
constexpr unsigned kArch = 0;
#endif

// Whether the call thread t is stopped in writes to one of files, by its first argument.
bool callOnFiles(pid_t t, const std::vector<std::string>& files) {
  if (files.empty()) return true;
  __ptrace_syscall_info info{};
  if (::ptrace(PTRACE_GET_SYSCALL_INFO, t, sizeof info, &info) <= 0 ||
      info.op != PTRACE_SYSCALL_INFO_SECCOMP)
    return false;
  const std::string fd = "/proc/" + std::to_string(t) + "/fd/" +
                         std::to_string(static_cast<long long>(info.seccomp.args[0]));
  char target[4096];
  const ssize_t n = ::readlink(fd.c_str(), target, sizeof target);
  if (n <= 0 || n == ssize_t(sizeof target)) return false;
  return std::find(files.begin(), files.end(), std::string(target, size_t(n))) != files.end();
}

}  // namespace

TracedRun runKilledAtCall(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                          long syscall, int killAt, const std::string& outFile,
                          const std::vector<std::string>& onlyFiles) {
  TracedRun run;
  if (kArch == 0 || argv.empty()) return run;
  // Everything the child needs is made before the fork: a threaded parent's child may only make
  // system calls until it runs the program.
  std::vector<char*> args, vars;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const std::string& v : env) vars.push_back(const_cast<char*>(v.c_str()));
  vars.push_back(nullptr);
  // The watched call goes to the tracer; every other one runs untouched, and so does any call
  // of another architecture's numbering.
  sock_filter code[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned>(syscall), 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRACE),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog filter{static_cast<unsigned short>(sizeof code / sizeof code[0]), code};
  const char* out = outFile.empty() ? "/dev/null" : outFile.c_str();

  const pid_t pid = ::fork();
  if (pid < 0) return run;
  if (pid == 0) {
    const int outFd = ::open(out, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int nullFd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (outFd < 0 || nullFd < 0 || ::dup2(nullFd, 0) < 0 || ::dup2(outFd, 1) < 0 ||
        ::dup2(nullFd, 2) < 0)
      ::_exit(126);
    // Stopped until the tracer has set its options, so that none of the program escapes them.
    if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0 || ::raise(SIGSTOP) != 0 ||
        ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) != 0)
      ::_exit(126);
    ::execve(args[0], args.data(), vars.data());
    ::_exit(127);
  }

  // Only this thread's own children: the other threads of a test trace theirs.
  constexpr int kWaitFlags = __WALL | __WNOTHREAD;
  int status = 0;
  if (::waitpid(pid, &status, kWaitFlags) != pid || !WIFSTOPPED(status) ||
      ::ptrace(PTRACE_SETOPTIONS, pid, nullptr,
               PTRACE_O_TRACESECCOMP | PTRACE_O_TRACECLONE | PTRACE_O_TRACEEXEC |
                   PTRACE_O_EXITKILL) != 0) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, kWaitFlags);
    return run;
  }
  ::ptrace(PTRACE_CONT, pid, nullptr, nullptr);
  // Until the program and each of its threads are gone.
  for (pid_t t; (t = ::waitpid(-1, &status, kWaitFlags)) > 0;) {
    if (!WIFSTOPPED(status)) {
      if (t == pid) run.status = status;
      continue;
    }
    const int event = status >> 16;
    const int signal = WSTOPSIG(status);
    if (event == PTRACE_EVENT_SECCOMP && callOnFiles(t, onlyFiles) && ++run.calls == killAt) {
      // A fatal signal taken in this stop skips the call.
      ::kill(pid, SIGKILL);
      continue;
    }
    // Events and a new thread's first stop resume as they are; a real signal is delivered.
    const bool deliver = event == 0 && signal != SIGSTOP && signal != SIGTRAP;
    ::ptrace(PTRACE_CONT, t, nullptr,
             reinterpret_cast<void*>(static_cast<long>(deliver ? signal : 0)));
  }
  return run;
}

}  // namespace nimbrel::testing
