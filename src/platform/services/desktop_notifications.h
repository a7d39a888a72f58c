#pragma once

#include <string>
#include <vector>

#include "platform/base/clock.h"
#include "platform/base/device_services.h"
#include "platform/services/reminder_batch.h"

namespace nimbrel::platform {

/// Puts one reminder in front of the player at once.
class ReminderDisplay {
 public:
  virtual ~ReminderDisplay() = default;
  /// True when the reminder was shown; false when there is nothing to show it with.
  virtual bool show(const std::string& title, const std::string& message) = 0;
  /// Asks the player to allow reminders, where that is needed.
  virtual void askPermission() {}
};

/// Hands the reminders to something that keeps them after the game has exited.
class ReminderKeeper {
 public:
  virtual ~ReminderKeeper() = default;
  /// Replaces whatever was kept with this batch (empty: cancels all). Never waits.
  virtual void keep(const std::vector<KeptReminder>& batch) = 0;
  /// True once a batch is kept outside the game: the game then shows none of it itself.
  virtual bool keeping() const = 0;
};

/// Local notifications of a desktop run. A reminder is kept with its due time and, once due, is
/// shown through the display (or, failing that, written to the log) by the next pump(). The game
/// schedules a batch on each focus loss and cancels it on the next gain, so the reminders only
/// come due while it runs in the background. With a keeper that takes the batch, the desktop
/// shows the reminders instead, after the game has exited too.
class DesktopNotifications final : public NotificationService {
 public:
  /// All must outlive this; display may be null (the log only), keeper null (none).
  DesktopNotifications(const Clock& clock, ReminderDisplay* display,
                       ReminderKeeper* keeper = nullptr);
  /// Hands a batch not yet handed over to the keeper.
  ~DesktopNotifications() override;
  DesktopNotifications(const DesktopNotifications&) = delete;
  DesktopNotifications& operator=(const DesktopNotifications&) = delete;

  int32_t schedule(const LocalNotification& n) override;
  void cancelAll() override;
  void askPermission() override {
    if (display_) display_->askPermission();
  }
  /// Call every frame: hands a changed batch to the keeper and shows every reminder that has come
  /// due, each once, earliest first (unless the keeper keeps them).
  void pump();
  /// Reminders scheduled and not yet shown or cancelled.
  size_t pending() const { return pending_.size(); }

 private:
  struct Pending {
    double dueUtc;
    std::string title;
    std::string message;
  };
  void show(const Pending& p);
  void handOver();

  const Clock& clock_;
  ReminderDisplay* display_;
  ReminderKeeper* keeper_;
  std::vector<Pending> pending_;  // in due order
  bool changed_ = false;          // since the keeper was last handed the batch
};

}  // namespace nimbrel::platform
