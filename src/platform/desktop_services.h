#pragma once

#include <memory>
#include <string>

#include "platform/device_services.h"
#include "platform/scene.h"

namespace nimbrel::platform {

class SettingsStore;

/// The device services of a desktop run: haptics as controller rumble, reminders through the
/// desktop's notification service, analytics kept in a local file, links opened by the system.
class DesktopServices {
 public:
  /// dataFolder holds the analytics file; store keeps the vibration switch.
  DesktopServices(const std::string& dataFolder, SettingsStore& store, bool headless);
  ~DesktopServices();
  DesktopServices(const DesktopServices&) = delete;
  DesktopServices& operator=(const DesktopServices&) = delete;

  /// The services with every device field filled; store, clock and mixer are the caller's.
  Services services();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace nimbrel::platform
