#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <utility>

namespace nimbrel::platform {

/// A value made by a function the first time it is asked for: once, on whichever thread asks
/// first, while the others wait for it.
template <typename T>
class MadeOnce {
 public:
  explicit MadeOnce(std::function<T()> make) : make_(std::move(make)) {}
  MadeOnce(const MadeOnce&) = delete;
  MadeOnce& operator=(const MadeOnce&) = delete;

  const T& get() const {
    std::call_once(once_, [this] {
      value_ = make_();
      make_ = nullptr;  // what it held (a cache, a generator's inputs) is not needed again
      made_.store(true, std::memory_order_release);
    });
    return value_;
  }
  /// Whether get() has made it; for callers that must not make it by asking.
  bool made() const { return made_.load(std::memory_order_acquire); }

 private:
  mutable std::once_flag once_;
  mutable std::function<T()> make_;
  mutable T value_{};
  mutable std::atomic<bool> made_{false};
};

}  // namespace nimbrel::platform
