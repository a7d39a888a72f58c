/*
 * Passes reminders through a mutex-guarded queue to one worker thread, with a single condition
 * variable announcing queued reminders, the stop request and finished work.
 */
#include "platform/services/background_reminder_display.h"

#include "platform/base/log.h"

namespace nimbrel::platform {

// run() starts during construction, so worker_ is declared last: the mutex, queue and flags it
// uses already exist.
BackgroundReminderDisplay::BackgroundReminderDisplay(std::unique_ptr<ReminderDisplay> display)
    : display_(std::move(display)), worker_([this] { run(); }) {}

BackgroundReminderDisplay::~BackgroundReminderDisplay() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  worker_.join();
}

bool BackgroundReminderDisplay::show(const std::string& title, const std::string& message) {
  {
    std::lock_guard lock(mutex_);
    queue_.emplace_back(title, message);
  }
  changed_.notify_all();
  return true;
}

void BackgroundReminderDisplay::waitIdle() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

void BackgroundReminderDisplay::run() {
  std::unique_lock lock(mutex_);
  while (true) {
    changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (queue_.empty()) return;  // stopping, with nothing left to show
    auto [title, message] = std::move(queue_.front());
    queue_.pop_front();
    busy_ = true;
    // Released during the slow call so that show() does not block on it; busy_ keeps waitIdle()
    // waiting for the reminder already taken off the queue.
    lock.unlock();
    const bool shown = display_ && display_->show(title, message);
    if (!shown) Log::info("reminder: " + title + " — " + message);
    lock.lock();
    busy_ = false;
    changed_.notify_all();
  }
}

}  // namespace nimbrel::platform
