#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "platform/store/settings_store.h"

namespace nimbrel::platform {

class Clock;

/// How the store's file is written. The defaults are what the game uses; the others exist so
/// benchmarks can compare them.
struct SqliteStoreOptions {
  enum class Journal { Wal, Delete };
  enum class Sync { Normal, Full };
#ifdef __EMSCRIPTEN__
  // A page copies every changed file whole to lasting storage after each commit: a -wal file
  // that grows until a checkpoint would be copied again and again.
  Journal journal = Journal::Delete;
#else
  Journal journal = Journal::Wal;
#endif
  Sync sync = Sync::Normal;
  /// Stamps the name of a damaged file's backup; the system clock when null. Must outlive the
  /// store's constructor.
  const Clock* clock = nullptr;
  /// How long a failed write waits before retrySaving() tries it again.
  std::chrono::milliseconds retryInterval{500};
  /// Called each time the file is opened, before it is read or written, with its real path and
  /// whether it is open for writing; false (another copy of the game holds it) keeps the store
  /// from using it. Null: the file is shared with whoever else opens it.
  std::function<bool(const std::string& path, bool write)> holdFile;
  /// How many copies of the last sound state are kept beside the file (none for 0), and how
  /// often at most one is made after a commit.
  int keptCopies = 3;
  std::chrono::milliseconds copyInterval{std::chrono::seconds(10)};
};

/// Settings kept in an SQLite file that several processes may share. A damaged file is moved
/// aside to "<path>.damaged-<UTC time>", another program's database to "<path>.foreign-<UTC
/// time>", and the newest sound copy of the last ones kept (see SaveCopies) or else a fresh store
/// takes its place; -wal and -shm files that are not the store's own
/// are moved to "<path>.foreign-<UTC time>-wal" (-shm) before SQLite can adopt or delete them.
/// The path is resolved first (links, ".", "..", doubled slashes): the file and the files beside
/// it are those of the real save, and a link that leads nowhere is never made into a file.
/// A file that cannot be opened at all leaves the store in memory (see persistent()).
/// A save that cannot be written (read-only, full disk, no free inodes, a lock held by another
/// program) is read as it lies when that shows all it holds, stays in memory, and is written with
/// the next save that works; a new store that cannot be made starts empty and is made then.
/// Errors are logged, never thrown. Sets not saved when the store is destroyed are dropped.
class SqliteSettingsStore final : public SettingsStore {
 public:
  explicit SqliteSettingsStore(const std::string& path, const SqliteStoreOptions& options = {});
  ~SqliteSettingsStore() override;
  SqliteSettingsStore(const SqliteSettingsStore&) = delete;
  SqliteSettingsStore& operator=(const SqliteSettingsStore&) = delete;

  bool hasKey(const std::string& key) const override;
  ValueType typeOf(const std::string& key) const override;
  int32_t getInt(const std::string& key, int32_t fallback = 0) const override;
  int64_t getLong(const std::string& key, int64_t fallback = 0) const override;
  bool getBool(const std::string& key, bool fallback = false) const override;
  std::string getString(const std::string& key, const std::string& fallback = "") const override;
  void setInt(const std::string& key, int32_t value) override;
  void setLong(const std::string& key, int64_t value) override;
  void setBool(const std::string& key, bool value) override;
  void setString(const std::string& key, const std::string& value) override;
  /// Copies the committed store to "<path>.repaired-<UTC time>".
  std::string keepCopy() override;

  std::string saveProblem() const override;
  Recovery recovery() const override;
  /// Tries a failed write again, at most twice a second; a read-only file is opened anew.
  void retrySaving() override;

 protected:
  void commit() override;

 public:
  /// False when the file could not be opened, so nothing set in this run will be kept.
  bool persistent() const;
  /// Opens the file read-only and runs SQLite's integrity check; true when it finds no damage.
  static bool fileIsSound(const std::string& path);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace nimbrel::platform
