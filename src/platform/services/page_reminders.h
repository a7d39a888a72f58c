#pragma once

#include <vector>

#include "platform/services/desktop_notifications.h"

namespace nimbrel::platform {

/// The reminders of a page: kept in the browser's own timers, which still run while the tab is
/// hidden (when the page draws no frames), and shown through its notifications if the player
/// allowed them. A closed tab takes them with it. Built for the browser only.
class PageReminders final : public ReminderKeeper {
 public:
  void keep(const std::vector<KeptReminder>& batch) override;
  /// False: a player who did not allow notifications still gets them in the log.
  bool keeping() const override { return false; }
};

}  // namespace nimbrel::platform
