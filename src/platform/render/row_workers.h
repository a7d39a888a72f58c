#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace nimbrel::platform {

/// Threads that share one job split into parts: the caller runs part 0 and waits for the rest.
/// One part, and no thread, where the process may use only one core.
class RowWorkers {
 public:
  /// parts: how many the job is split into; 0 takes the cores this process may run on.
  explicit RowWorkers(int parts = 0);
  ~RowWorkers();
  RowWorkers(const RowWorkers&) = delete;
  RowWorkers& operator=(const RowWorkers&) = delete;

  int parts() const { return int(threads_.size()) + 1; }
  /// Runs job(0) .. job(parts() - 1), each once, and returns when all are done.
  void run(const std::function<void(int)>& job);
  /// The cores this process may run on (its affinity where the system tells it).
  static int usableCores();

 private:
  void serve(int part);

  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  const std::function<void(int)>* job_ = nullptr;
  unsigned long long round_ = 0;
  int running_ = 0;
  bool stopping_ = false;
};

}  // namespace nimbrel::platform
