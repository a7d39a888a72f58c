#pragma once

#include <functional>

namespace nimbrel::platform {

/// How a class puts its statics back to their first values. The class holds one right next to
/// its statics (an inline static member, so that every program that can see the statics
/// registers it); the scene runs them all when it is built and when it is torn down, so no
/// static outlives the scene it belongs to and none can be forgotten in a central list.
class StaticReset {
 public:
  explicit StaticReset(std::function<void()> reset);
  ~StaticReset();
  StaticReset(const StaticReset&) = delete;
  StaticReset& operator=(const StaticReset&) = delete;

  /// Runs every registered reset, in the order they were registered.
  static void runAll();

 private:
  std::function<void()> reset_;
};

}  // namespace nimbrel::platform
