#pragma once

#include <memory>
#include <string>

#include "platform/base/device_services.h"
#include "platform/scene/scene.h"

namespace nimbrel::platform {

class Clock;
class SettingsStore;

/// The device services of a desktop run: haptics as controller rumble, reminders through the
/// desktop's notification service (the log when headless or when there is none), analytics kept
/// in a local file and never sent, links opened by the system.
class DesktopServices {
 public:
  /// dataFolder holds the analytics file; store keeps the vibration switch; clock (null: the
  /// system's) times the reminders and stamps the analytics. Store and clock must outlive this.
  DesktopServices(const std::string& dataFolder, SettingsStore& store, bool headless,
                  const Clock* clock = nullptr);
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
