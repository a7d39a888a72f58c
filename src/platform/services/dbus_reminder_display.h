#pragma once

#include <memory>
#include <string>

#include "platform/services/desktop_notifications.h"

namespace nimbrel::platform {

/// Shows reminders as desktop notifications through the session bus's notification service.
/// Connects on the first reminder; without a bus or a service, show() says false. show() waits
/// for the service's answer (up to two seconds): the game calls it from a worker thread only.
class DbusReminderDisplay final : public ReminderDisplay {
 public:
  /// address: a D-Bus address such as "unix:path=/run/user/1000/bus"; empty: none.
  explicit DbusReminderDisplay(std::string address = sessionBusAddress());
  ~DbusReminderDisplay() override;
  DbusReminderDisplay(const DbusReminderDisplay&) = delete;
  DbusReminderDisplay& operator=(const DbusReminderDisplay&) = delete;

  bool show(const std::string& title, const std::string& message) override;
  /// Asks nothing on a desktop; a page asks the browser once.
  void askPermission() override;

  /// The session bus of this login: $DBUS_SESSION_BUS_ADDRESS, else the user bus socket in
  /// $XDG_RUNTIME_DIR; empty when there is none. Never starts a bus.
  static std::string sessionBusAddress();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace nimbrel::platform
