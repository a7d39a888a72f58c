#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace nimbrel::testing {

/// How a finished child process ended.
struct ProcessResult {
  int exitCode = -1;   // -1 when it did not exit by itself (killed by a signal, not started)
  int signal = 0;      // the signal that ended it, if any
  std::string output;  // its standard output and error, interleaved
};

/// A child process started from `argv` (argv[0] is found on PATH), its output collected.
class ChildProcess {
 public:
  explicit ChildProcess(const std::vector<std::string>& argv);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  /// The child's process id; 0 when it could not be started.
  pid_t pid() const { return pid_; }
  /// Reads its output until it ends and reaps it.
  ProcessResult wait();
  /// Reads output until `text` appears, the child closes its output or `limit` passes; true
  /// when it appeared.
  bool waitForOutput(const std::string& text,
                     std::chrono::milliseconds limit = std::chrono::seconds(60));
  /// Reads output until `done` holds for all of it so far, the child closes its output or
  /// `limit` passes; true when it held.
  bool waitForOutput(const std::function<bool(const std::string&)>& done,
                     std::chrono::milliseconds limit = std::chrono::seconds(60));
  /// The output read so far.
  const std::string& output() const { return output_; }

 private:
  /// Reads what the child wrote; false at the end of its output, or once `deadline` has passed.
  bool readMore(std::chrono::steady_clock::time_point deadline =
                    std::chrono::steady_clock::time_point::max());

  pid_t pid_ = 0;
  int out_ = -1;
  std::string output_;
  bool reaped_ = false;
};

/// Runs `argv` to its end.
ProcessResult runProcess(const std::vector<std::string>& argv);

/// Runs SQL on an SQLite file through a separate program, as another tool touching the save
/// would.
ProcessResult runSql(const std::string& path, const std::string& sql);

}  // namespace nimbrel::testing
