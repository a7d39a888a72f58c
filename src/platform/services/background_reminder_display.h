#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "platform/services/desktop_notifications.h"

namespace nimbrel::platform {

/// Shows reminders through another display from a worker thread, so that a slow or missing
/// notification service costs the game no frame. A reminder the other display cannot show is
/// written to the log. Reminders handed over before destruction are still shown (each waits
/// at most as long as the other display does).
class BackgroundReminderDisplay final : public ReminderDisplay {
 public:
  explicit BackgroundReminderDisplay(std::unique_ptr<ReminderDisplay> display);
  ~BackgroundReminderDisplay() override;
  BackgroundReminderDisplay(const BackgroundReminderDisplay&) = delete;
  BackgroundReminderDisplay& operator=(const BackgroundReminderDisplay&) = delete;

  /// Queues the reminder and returns at once: true, as it is seen to from here on.
  bool show(const std::string& title, const std::string& message) override;
  /// Waits until every reminder queued so far has been seen to (for tests).
  void waitIdle();

 private:
  void run();

  std::unique_ptr<ReminderDisplay> display_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::pair<std::string, std::string>> queue_;
  bool busy_ = false;
  bool stopping_ = false;
  std::thread worker_;
};

}  // namespace nimbrel::platform
