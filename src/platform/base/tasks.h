#pragma once

#include <future>
#include <type_traits>
#include <utility>

namespace nimbrel::platform {

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
// A page without threads (they need a cross-origin-isolated page) runs a task when its result
// is first asked for.
inline constexpr std::launch kTaskLaunch = std::launch::deferred;
#else
inline constexpr std::launch kTaskLaunch = std::launch::async;
#endif

/// Starts f(args...) on a thread of its own where the platform has threads; elsewhere it runs
/// when the result is first asked for. Either way get() gives the result.
template <typename F, typename... Args>
auto startTask(F&& f, Args&&... args) {
  return std::async(kTaskLaunch, std::forward<F>(f), std::forward<Args>(args)...);
}

}  // namespace nimbrel::platform
