#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/services/desktop_notifications.h"

namespace nimbrel::platform {

/// Keeps the reminders in the user's systemd manager, so that they come after the game has
/// exited, across logout and reboot: one timer and one service unit for each, written to the
/// user's unit folder, started through the manager on the session bus. A timer names its
/// reminder only by number; the texts and times are in the batch file. The work is done on a
/// worker thread and only the last batch handed over is kept. Without a manager on the bus this
/// says so once in the log and keeps nothing.
class UserTimers final : public ReminderKeeper {
 public:
  /// busAddress: the session bus (empty: none); unitFolder: where the units go; batchFile:
  /// the texts and times; command: what shows reminder N, with N appended as its last word
  /// (command[0] an absolute path).
  UserTimers(std::string busAddress, std::string unitFolder, std::string batchFile,
             std::vector<std::string> command);
  /// Waits for the last batch handed over to be kept (at most one unanswered call).
  ~UserTimers() override;
  UserTimers(const UserTimers&) = delete;
  UserTimers& operator=(const UserTimers&) = delete;

  void keep(const std::vector<KeptReminder>& batch) override;
  /// True once the last batch handed over, not empty, is kept by the manager.
  bool keeping() const override { return keeping_; }
  /// Waits until the last batch handed over has been seen to (for tests).
  void waitIdle();

  /// The session bus when this login has a systemd user manager ($XDG_RUNTIME_DIR/systemd),
  /// else empty.
  static std::string managerBus();
  /// $XDG_CONFIG_HOME/systemd/user, or ~/.config/systemd/user; empty when neither is known.
  static std::string unitFolder();
  /// The absolute path of the running program, empty when unknown.
  static std::string thisProgram();
  /// The unit file names of reminder number index.
  static std::string timerName(size_t index);
  static std::string serviceName(size_t index);
  /// The ExecStart word for one argument: quoted so that no space, quote, specifier or
  /// variable in it is read by systemd; nothing for text a unit file cannot hold.
  static std::optional<std::string> execWord(const std::string& argument);

 private:
  struct Bus;
  void run();
  bool apply(Bus& bus, const std::vector<KeptReminder>& batch);
  bool removeUnits(Bus& bus, bool& removed);
  bool writeUnits(const std::vector<KeptReminder>& batch);

  std::string busAddress_;
  std::string unitFolder_;
  std::string batchFile_;
  std::vector<std::string> command_;
  std::atomic<bool> keeping_{false};
  bool toldAbsent_ = false;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<std::vector<KeptReminder>> wanted_;
  bool busy_ = false;
  bool stopping_ = false;
  std::thread worker_;
};

}  // namespace nimbrel::platform
