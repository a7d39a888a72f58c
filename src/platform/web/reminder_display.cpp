// A page has no session bus: reminders go to the log.
#include "platform/base/log.h"
#include "platform/services/dbus_reminder_display.h"

namespace nimbrel::platform {

struct DbusReminderDisplay::Impl {};

DbusReminderDisplay::DbusReminderDisplay(std::string) : impl_(std::make_unique<Impl>()) {}

DbusReminderDisplay::~DbusReminderDisplay() = default;

bool DbusReminderDisplay::show(const std::string& title, const std::string& message) {
  Log::info("reminder (not shown in a browser): " + title + ": " + message);
  return false;
}

std::string DbusReminderDisplay::sessionBusAddress() {
  return "";
}

}  // namespace nimbrel::platform
