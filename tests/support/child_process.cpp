/*
 * Runs a program with its output and errors sent into one pipe, and collects what it writes. The
 * constructor starts the child, readMore moves bytes from the pipe into output_, and both waiting
 * styles are loops around it. A child that was never waited for is killed and reaped by the
 * destructor.
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace nimbrel::testing {

ChildProcess::ChildProcess(const std::vector<std::string>& argv) {
  int fds[2];
  // Close-on-exec keeps both pipe ends out of other programs; the copies made by dup2 as 1 and 2
  // do not carry the flag and stay open in the child.
  if (::pipe2(fds, O_CLOEXEC) != 0) return;
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
  // Zero marks a failed start, which makes wait and the destructor leave the process calls out.
  if (posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), environ) != 0) pid_ = 0;
  // The parent's write end is closed as well, because read reports the end of output only once no
  // writer is left.
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  out_ = fds[0];
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0 && !reaped_) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (out_ >= 0) ::close(out_);
}

bool ChildProcess::readMore(std::chrono::steady_clock::time_point deadline) {
  if (out_ < 0) return false;
  if (deadline != std::chrono::steady_clock::time_point::max()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd ready{out_, POLLIN, 0};
    // The remaining time is cut to whole milliseconds, so less than one millisecond counts as
    // expired.
    if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0) return false;
  }
  char buffer[4096];
  const ssize_t n = ::read(out_, buffer, sizeof buffer);
  if (n <= 0) return false;
  output_.append(buffer, static_cast<size_t>(n));
  return true;
}

bool ChildProcess::waitForOutput(const std::string& text, std::chrono::milliseconds limit) {
  // The search covers everything collected so far, so a text split over two reads is still found.
  return waitForOutput(
      [&text](const std::string& out) { return out.find(text) != std::string::npos; }, limit);
}

bool ChildProcess::waitForOutput(const std::function<bool(const std::string&)>& done,
                                 std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done(output_)) {
    if (!readMore(deadline)) return false;
  }
  return true;
}

ProcessResult ChildProcess::wait() {
  ProcessResult result;
  if (pid_ <= 0) return result;
  // The pipe is drained before waitpid, since a child blocked on a full pipe would never exit.
  while (readMore()) {
  }
  int status = 0;
  ::waitpid(pid_, &status, 0);
  reaped_ = true;
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  result.output = output_;
  return result;
}

ProcessResult runProcess(const std::vector<std::string>& argv) {
  return ChildProcess(argv).wait();
}

ProcessResult runSql(const std::string& path, const std::string& sql) {
  // Path and SQL travel as separate arguments, so neither needs quoting. With isolation_level=None
  // Python opens no transactions of its own.
  return runProcess({"python3", "-c",
                     "import sqlite3, sys\n"
                     "db = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
                     "db.executescript(sys.argv[2])\n"
                     "db.close()\n",
                     path, sql});
}

}  // namespace nimbrel::testing
