#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace nimbrel::platform {

/// One reminder of a batch the desktop keeps after the game has exited.
struct KeptReminder {
  int64_t dueUtc = 0;  // seconds since the epoch
  std::string title;
  std::string message;
};

/// The file that holds the texts and due times of the batch the desktop's timers show: the
/// timers only name a reminder by its place in the batch, so no text goes into a unit file.
class ReminderBatch {
 public:
  /// Replaces the file at path with the batch, in one step. False (and a warning) on failure.
  static bool write(const std::string& path, const std::vector<KeptReminder>& batch);
  /// The batch at path; empty when there is none or it cannot be read.
  static std::vector<KeptReminder> read(const std::string& path);
  /// The reminder timer number index should show at nowUtc, if any. Timers missed while the
  /// machine was off all fire at once at the next start, so only the latest of those that have
  /// come due shows; a timer that fires early (one of an older batch) shows nothing.
  static std::optional<KeptReminder> toShow(const std::vector<KeptReminder>& batch, size_t index,
                                            int64_t nowUtc);
};

}  // namespace nimbrel::platform
