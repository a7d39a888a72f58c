/*
 * Drives coroutines: start runs one up to its first wait, the awaiter notes in its RoutineState
 * what it waits for, and advance resumes those whose condition holds. The timed awaiters read the
 * clock of the current scheduler, so makeCurrent must come before any routine runs. A routine that
 * ends gives up its coroutine frame first, and its entry in the list goes at the end of advance.
 */
#include "platform/scene/routine_scheduler.h"

#include <algorithm>
#include <exception>

#include "platform/scene/component.h"

namespace nimbrel::platform {

namespace {
constexpr double kTolerance = 1e-5;
RoutineScheduler* currentScheduler = nullptr;
std::vector<RoutineState*> runningStack;

RoutineState& stateOf(std::coroutine_handle<Routine::promise_type> h) {
  return *h.promise().state;
}
}  // namespace

void Routine::promise_type::unhandled_exception() {
  std::terminate();
}

void Routine::await_suspend(std::coroutine_handle<promise_type> awaiting) {
  RoutineState& outer = stateOf(awaiting);
  RoutineHandle inner;
  // start runs the inner routine up to its first wait right here, nested in the outer one's
  // resume. If it already ended, or the owner is gone and nothing was started, the outer routine
  // counts as ready from the next frame on.
  if (Component* owner = outer.owner.get()) {
    inner = RoutineScheduler::current()->start(*owner, std::move(*this));
  }
  outer.wait = RoutineState::Wait::Other;
  outer.awaited = inner.state();
}

void RoutineHandle::await_suspend(std::coroutine_handle<Routine::promise_type> awaiting) {
  RoutineState& s = stateOf(awaiting);
  s.wait = RoutineState::Wait::Other;
  s.awaited = state();
}

bool RoutineHandle::running() const {
  auto s = state_.lock();
  return s && !s->done;
}

void WaitSeconds::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
  RoutineState& s = stateOf(h);
  s.wait = RoutineState::Wait::GameTime;
  // An absolute time: a wait of 0.5 begun at 2.0 wakes at 2.5, and ready accepts it from 2.49999
  // on.
  s.wakeAt = RoutineScheduler::current()->gameTime() + double(seconds);
}

void WaitRealSeconds::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
  RoutineState& s = stateOf(h);
  s.wait = RoutineState::Wait::RealTime;
  s.wakeAt = RoutineScheduler::current()->realTime() + double(seconds);
}

void NextFrame::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
  stateOf(h).wait = RoutineState::Wait::Frame;
}

RoutineScheduler::~RoutineScheduler() {
  clear();
  if (currentScheduler == this) currentScheduler = nullptr;
}

void RoutineScheduler::clear() {
  // The list is taken out first, because destroying a coroutine frame runs the destructors of its
  // locals, and these should not meet a list that is being walked.
  auto all = std::move(routines_);
  routines_.clear();
  for (auto& s : all) {
    s->done = true;
    if (s->coroutine && !s->running) s->coroutine.destroy();
    s->coroutine = {};
  }
}

RoutineScheduler* RoutineScheduler::current() {
  return currentScheduler;
}
void RoutineScheduler::makeCurrent() {
  currentScheduler = this;
}
RoutineState* RoutineScheduler::running() {
  return runningStack.empty() ? nullptr : runningStack.back();
}

RoutineHandle RoutineScheduler::start(Component& owner, Routine r) {
  if (!r.valid()) return {};
  auto s = std::make_shared<RoutineState>();
  s->coroutine = r.release();
  s->coroutine.promise().state = s.get();
  s->owner = &owner;
  s->ownerRaw = &owner;
  // Listed before its first run, so that a stopAll made from inside the routine already finds it.
  routines_.push_back(s);
  resume(s);
  return RoutineHandle(s);
}

void RoutineScheduler::resume(const std::shared_ptr<RoutineState>& s) {
  s->wait = RoutineState::Wait::None;
  s->awaited.reset();
  s->running = true;
  // A stack, because a resumed routine may start another one, which then runs inside this call.
  runningStack.push_back(s.get());
  s->coroutine.resume();
  runningStack.pop_back();
  s->running = false;
  // What suspends while frame_ is 7 is passed over by advance until beginFrame makes it 8, even if
  // its wait is already over.
  s->suspendedFrame = frame_;
  // done is already set here when the routine was stopped while it ran; its wait is then dropped.
  if (s->done || s->coroutine.done()) finish(*s);
}

void RoutineScheduler::finish(RoutineState& s) {
  if (s.coroutine) s.coroutine.destroy();
  s.coroutine = {};
  s.done = true;
  s.awaited.reset();
}

void RoutineScheduler::stop(const RoutineHandle& h) {
  auto s = h.state();
  if (!s || s->done) return;
  s->done = true;
  // A routine that stops itself keeps its frame until it suspends.
  if (!s->running) finish(*s);
}

void RoutineScheduler::stopAll(const Component& owner) {
  for (size_t i = 0; i < routines_.size(); ++i) {
    auto s = routines_[i];
    if (s->ownerRaw == &owner && !s->done) stop(RoutineHandle(s));
  }
}

bool RoutineScheduler::ready(const RoutineState& s) const {
  switch (s.wait) {
    case RoutineState::Wait::None:
    case RoutineState::Wait::Frame:
      return true;
    // The tolerance keeps float frame steps that add up to the wait from ending a frame late.
    case RoutineState::Wait::GameTime:
      return gameTime() + kTolerance >= s.wakeAt;
    case RoutineState::Wait::RealTime:
      return realTime() + kTolerance >= s.wakeAt;
    case RoutineState::Wait::Other:
      // A stopped routine is done as well, so whoever awaits it goes on instead of waiting
      // forever.
      return !s.awaited || s.awaited->done;
  }
  return true;
}

void RoutineScheduler::advance() {
  // Routines started during the walk land past n; start has already run them to their first wait.
  size_t n = routines_.size();
  for (size_t i = 0; i < n; ++i) {
    // A copy of the pointer, since a start inside resume may reallocate the list.
    auto s = routines_[i];
    if (s->done || s->running || s->suspendedFrame >= frame_ || !ready(*s)) continue;
    resume(s);
  }
  std::erase_if(routines_, [](const std::shared_ptr<RoutineState>& s) { return s->done; });
}

}  // namespace nimbrel::platform
