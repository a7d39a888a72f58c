#pragma once

#include <map>
#include <string>
#include <variant>

#include "platform/store/settings_store.h"

namespace nimbrel::platform {

/// A settings store that lives in memory, for tests: sets stay pending until save(), and the
/// test can see what a save committed.
class MemorySettingsStore final : public SettingsStore {
 public:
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
  /// Has no file to copy: counts the request and returns empty.
  std::string keepCopy() override;
  std::string saveProblem() const override { return saveProblem_; }
  Recovery recovery() const override { return recovery_; }

 protected:
  void commit() override;

 public:
  /// True when the key has a saved value and no set of it is pending.
  bool isCommitted(const std::string& key) const;
  /// How many commits ran.
  int saveCount() const { return saveCount_; }
  /// Makes saveProblem() report a problem (or none, when empty), as a store whose disk failed.
  void setSaveProblem(std::string problem) { saveProblem_ = std::move(problem); }
  /// Makes recovery() report what became of a damaged save, as a store that found one.
  void setRecovery(Recovery recovery) { recovery_ = recovery; }
  /// How many times keepCopy() was asked for.
  int copiesAsked() const { return copiesAsked_; }
  /// Forgets the pending sets, as a process that ends before save() would.
  void dropPending() { pending_.clear(); }

 private:
  using Value = std::variant<int32_t, int64_t, bool, std::string>;
  const Value* find(const std::string& key) const;
  template <typename T>
  T get(const std::string& key, const T& fallback) const;

  std::map<std::string, Value> committed_;
  std::map<std::string, Value> pending_;
  int saveCount_ = 0;
  int copiesAsked_ = 0;
  std::string saveProblem_;
  Recovery recovery_ = Recovery::None;
};

}  // namespace nimbrel::platform
