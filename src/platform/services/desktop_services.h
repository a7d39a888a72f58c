#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/base/device_services.h"
#include "platform/scene/scene.h"

namespace nimbrel::platform {

class Clock;
class SettingsStore;

/// The device services of a desktop run: haptics as controller rumble, reminders through the
/// desktop's notification service (the log when headless or when there is none), kept by the
/// user's systemd manager after the game exits where there is one, analytics kept
/// in a local file and never sent, links opened by the system.
class DesktopServices {
 public:
  /// The file in the data folder that holds the reminders the desktop keeps.
  static constexpr const char* kReminderFile = "reminders.txt";

  /// dataFolder holds the analytics file; store keeps the vibration switch; clock (null: the
  /// system's) times the reminders and stamps the analytics. Store and clock must outlive this.
  /// remindArguments make this program show the kept reminder whose number is appended to
  /// them; with them, a run with a window hands its reminders to the user's systemd manager,
  /// when there is one, and starts by cancelling those it handed over before.
  DesktopServices(const std::string& dataFolder, SettingsStore& store, bool headless,
                  const Clock* clock = nullptr, std::vector<std::string> remindArguments = {});
  ~DesktopServices();
  DesktopServices(const DesktopServices&) = delete;
  DesktopServices& operator=(const DesktopServices&) = delete;

  /// The services with every device field and everyFrame filled (everyFrame shows the reminders
  /// that have come due); store, clock and mixer are the caller's.
  Services services();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace nimbrel::platform
