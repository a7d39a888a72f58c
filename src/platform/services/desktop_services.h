#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/base/device_services.h"
#include "platform/scene/scene.h"

namespace nimbrel::platform {

class Clock;
class SettingsStore;

/// The folders a desktop keeps its programs' link associations in: the XDG data folders'
/// applications/ (.desktop entries with MimeType=x-scheme-handler/..., mimeinfo.cache,
/// mimeapps.list) and the XDG config folders (mimeapps.list).
struct HandlerFolders {
  std::vector<std::string> applications;
  std::vector<std::string> config;
  /// This session's folders, from $XDG_DATA_HOME, $XDG_DATA_DIRS, $XDG_CONFIG_HOME and
  /// $XDG_CONFIG_DIRS with their defaults.
  static HandlerFolders ofSession();
};

/// The link schemes ("mailto", "appstream", ...) that some program of the desktop opens.
std::set<std::string> schemesWithHandlers(const HandlerFolders& folders);

/// The device services of a desktop run: haptics as controller rumble, reminders through the
/// desktop's notification service (the log when headless or when there is none), kept by the
/// user's systemd manager after the game exits where there is one, analytics kept in a local
/// file and never sent, links opened by the system where it has a program for them (looked up
/// once, off the main thread) and text put on its clipboard.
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
