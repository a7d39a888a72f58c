#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace nimbrel::platform {

/// Rotating copies of a save's last sound state, kept beside it as "<path>.copy-<n>" (the
/// highest n is the newest). A copy is written to a temporary name, synced, checked, and only
/// then given its name, so a copy that has a name is whole; the oldest beyond `kept` is dropped
/// once a newer one is in place. Errors are logged, never thrown.
class SaveCopies {
 public:
  static constexpr int kKept = 3;

  explicit SaveCopies(std::string savePath, int kept = kKept,
                      std::chrono::milliseconds interval = std::chrono::seconds(10));
  /// Makes the copy a commit asked for, if any, before it goes.
  ~SaveCopies();
  SaveCopies(const SaveCopies&) = delete;
  SaveCopies& operator=(const SaveCopies&) = delete;

  /// Asks for a copy of what is committed now, made on a thread of its own so no frame waits
  /// for it; at most one every `interval`, the commits in between going into the next.
  void copySoon();
  /// Copies what is committed in the save now through a connection of its own. Returns the
  /// copy's path; empty when it failed.
  std::string make();
  /// Puts the newest copy that passes the checks where the save was (it must be gone by now),
  /// trying older ones when a newer fails. A store id other than 0 must match the copy's.
  /// Returns the path of the copy used; empty when none could be trusted.
  std::string restore(uint32_t storeId) const;

  /// Every copy with a name, newest first, checked or not.
  std::vector<std::string> copies() const;
  /// True when `file` is a copy this class would write: a whole SQLite file of the store's own
  /// shape with no journal of its own, and the store id `storeId` unless that is 0.
  static bool isSound(const std::string& file, uint32_t storeId = 0);
  /// The store id in the header of an SQLite file; 0 when it is no SQLite file or has none.
  static uint32_t storeIdOf(const std::string& file);

 private:
  void work();
  void removeLeftovers() const;

  std::string path_;
  int kept_;
  std::chrono::milliseconds interval_;

  std::mutex mutex_;
  std::condition_variable wake_;
  bool wanted_ = false;
  bool stopping_ = false;
  // Empty until the first copy: the first commit of a run is copied at once.
  std::optional<std::chrono::steady_clock::time_point> lastCopy_;
  std::thread worker_;
};

}  // namespace nimbrel::platform
