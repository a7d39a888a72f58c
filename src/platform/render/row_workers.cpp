/*
 * Splits a job over a fixed set of threads that sleep between jobs. run() publishes the job under
 * the mutex and raises the round number; each thread in serve() notices the new round, does its
 * part and counts itself off. The caller does part 0, then waits for the count to reach zero.
 */
#include "platform/render/row_workers.h"

#include <algorithm>
#if defined(__linux__)
#include <sched.h>
#endif

namespace nimbrel::platform {

namespace {
// More parts than this gain little on a frame: the copies' memory traffic is shared.
constexpr int kMostParts = 8;
}  // namespace

int RowWorkers::usableCores() {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
  return 1;
#else
#if defined(__linux__)
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
#endif
  return std::max(1, int(std::thread::hardware_concurrency()));
#endif
}

RowWorkers::RowWorkers(int parts) {
  if (parts <= 0) parts = std::min(usableCores(), kMostParts);
  // Part 0 belongs to the caller of run(), so 4 parts start 3 threads.
  for (int i = 1; i < parts; ++i) threads_.emplace_back([this, i] { serve(i); });
}

RowWorkers::~RowWorkers() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& t : threads_) t.join();
}

void RowWorkers::run(const std::function<void(int)>& job) {
  if (threads_.empty()) return job(0);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    job_ = &job;
    running_ = int(threads_.size());
    ++round_;
  }
  wake_.notify_all();
  job(0);
  std::unique_lock<std::mutex> lock(mutex_);
  done_.wait(lock, [this] { return running_ == 0; });
  job_ = nullptr;
}

void RowWorkers::serve(int part) {
  unsigned long long seen = 0;
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    // Comparing rounds lets a thread that comes late to this wait still find the job, and stops a
    // spurious wake-up from running it twice.
    wake_.wait(lock, [&] { return stopping_ || round_ != seen; });
    if (stopping_) return;
    seen = round_;
    const std::function<void(int)>* job = job_;
    lock.unlock();
    (*job)(part);
    lock.lock();
    if (--running_ == 0) done_.notify_one();
  }
}

}  // namespace nimbrel::platform
