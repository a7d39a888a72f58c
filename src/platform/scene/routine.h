#pragma once

#include <coroutine>
#include <memory>
#include <utility>

namespace nimbrel::platform {

class Component;
struct RoutineState;

/// A timed routine: a coroutine that a component starts and the scheduler resumes once per
/// frame. Write it as a member function returning Routine and co_await the waits below.
class Routine {
 public:
  struct promise_type {
    RoutineState* state = nullptr;
    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      reset();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { reset(); }

  bool valid() const { return bool(handle_); }
  /// Hands the coroutine frame over to the scheduler.
  Handle release() { return std::exchange(handle_, {}); }

  /// Awaiting a routine that was not started runs it on the same component and waits for its end.
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<promise_type> awaiting);
  void await_resume() const noexcept {}

 private:
  void reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

/// A started routine, to stop it or to wait for it. Reads as finished once the routine ended.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::weak_ptr<RoutineState> s) : state_(std::move(s)) {}
  /// True while the routine runs (started and neither finished nor stopped).
  bool running() const;
  explicit operator bool() const { return running(); }
  void reset() { state_.reset(); }
  std::shared_ptr<RoutineState> state() const { return state_.lock(); }

  bool await_ready() const noexcept { return !running(); }
  void await_suspend(std::coroutine_handle<Routine::promise_type> awaiting);
  void await_resume() const noexcept {}

 private:
  std::weak_ptr<RoutineState> state_;
};

/// Waits seconds of game time (stands still while the time scale is 0).
struct WaitSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
  void await_resume() const noexcept {}
};

/// Waits seconds of real time, whatever the time scale.
struct WaitRealSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
  void await_resume() const noexcept {}
};

/// Waits until the next frame's routine phase.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
  void await_resume() const noexcept {}
};

}  // namespace nimbrel::platform
