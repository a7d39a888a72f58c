#pragma once

#include <string>
#include <vector>

namespace nimbrel::testing {

/// How a run under runKilledAtCall ended.
struct TracedRun {
  int status = -1;  // as waitpid gives it; -1 when it could not be traced
  int calls = 0;    // the calls of the watched system call it made, the one killed at included
};

/// Runs the program `argv[0]` (a path) with `argv` and the environment `env`, its standard
/// output into `outFile` (nowhere when empty) and its standard error nowhere, and kills it with
/// SIGKILL on entry to its `killAt`th call of the system call `syscall` (a __NR_ number), in any of
/// its threads, so that this call never happens and every one before it did; never for 0.
/// With `onlyFiles`, only the calls whose first argument is a descriptor of one of those files
/// (absolute paths, links resolved) count. A seccomp filter stops the program at that system
/// call only, so a run costs about what it costs untraced. Linux on x86-64 or AArch64; elsewhere
/// it returns status -1.
TracedRun runKilledAtCall(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                          long syscall, int killAt, const std::string& outFile = {},
                          const std::vector<std::string>& onlyFiles = {});

}  // namespace nimbrel::testing
