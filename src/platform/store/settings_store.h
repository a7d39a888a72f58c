#pragma once

#include <cstdint>
#include <string>

namespace nimbrel::platform {

/// The persistent key-value store of typed values. A set stays pending until save() commits it.
/// Reading a key of another type than it was written with gives the fallback.
class SettingsStore {
 public:
  /// The type a value is stored with; a value no typed getter can read counts as Text.
  enum class ValueType { Missing, Int, Long, Bool, Text };

  virtual ~SettingsStore() = default;
  virtual bool hasKey(const std::string& key) const = 0;
  /// The type of the value under `key`. A Text value can be read with getString whatever it
  /// holds, so a loader can see what a tampered or mistyped value was.
  virtual ValueType typeOf(const std::string& key) const = 0;
  virtual int32_t getInt(const std::string& key, int32_t fallback = 0) const = 0;
  virtual int64_t getLong(const std::string& key, int64_t fallback = 0) const = 0;
  virtual bool getBool(const std::string& key, bool fallback = false) const = 0;
  virtual std::string getString(const std::string& key, const std::string& fallback = "") const = 0;
  virtual void setInt(const std::string& key, int32_t value) = 0;
  virtual void setLong(const std::string& key, int64_t value) = 0;
  virtual void setBool(const std::string& key, bool value) = 0;
  virtual void setString(const std::string& key, const std::string& value) = 0;
  /// Writes a copy of the committed store beside its file, for a loader to call before it
  /// repairs values. Returns the copy's path; empty when the store has no file or the copy
  /// failed (which is logged).
  virtual std::string keepCopy() = 0;

  /// Makes every set so far durable; inside a batch, once the outermost batch closes.
  void save();
  /// Why saving does not work: empty when the last save reached the disk.
  virtual std::string saveProblem() const { return {}; }
  /// Called once a frame: tries again to write what a failed save left in memory.
  virtual void retrySaving() {}
  /// What became of a save that was found damaged when the store opened.
  enum class Recovery { None, Restored, StartedAfresh };
  /// None unless the save was found damaged: then whether the last good copy took its place or
  /// the store started empty.
  virtual Recovery recovery() const { return Recovery::None; }
  /// True while a SettingsBatch is open on this store.
  bool inBatch() const { return batchDepth_ > 0; }

 protected:
  /// Commits every pending set at once.
  virtual void commit() = 0;

 private:
  friend class SettingsBatch;
  int batchDepth_ = 0;
  bool saveWanted_ = false;
};

/// Changes that belong together (a purchase, a credit for time away): the saves made while it
/// lives become one commit when the outermost batch closes, so a crash keeps all or none.
class SettingsBatch {
 public:
  explicit SettingsBatch(SettingsStore& store);
  ~SettingsBatch();
  SettingsBatch(const SettingsBatch&) = delete;
  SettingsBatch& operator=(const SettingsBatch&) = delete;

 private:
  SettingsStore& store_;
};

}  // namespace nimbrel::platform
