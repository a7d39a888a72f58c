/*
 * Keeps two maps of values, one of pending sets and one of committed values, and answers reads
 * from the pending map first. Sets only touch the pending map; a commit moves its values across
 * and empties it. Reads go through one lookup, so a value of another type gives the fallback
 * instead of being converted.
 */
#include "platform/store/memory_settings_store.h"

namespace nimbrel::platform {

const MemorySettingsStore::Value* MemorySettingsStore::find(const std::string& key) const {
  if (auto it = pending_.find(key); it != pending_.end()) return &it->second;
  if (auto it = committed_.find(key); it != committed_.end()) return &it->second;
  return nullptr;
}

template <typename T>
T MemorySettingsStore::get(const std::string& key, const T& fallback) const {
  const Value* value = find(key);
  if (value == nullptr) return fallback;
  // Null when the variant holds another type: a value set with setLong(key, 5) is not read by
  // getInt, even though 5 would fit.
  const T* typed = std::get_if<T>(value);
  return typed != nullptr ? *typed : fallback;
}

bool MemorySettingsStore::hasKey(const std::string& key) const {
  return find(key) != nullptr;
}

SettingsStore::ValueType MemorySettingsStore::typeOf(const std::string& key) const {
  const Value* value = find(key);
  if (value == nullptr) return ValueType::Missing;
  // Indexed by the variant's alternative, so the order here must stay that of Value in the header.
  constexpr ValueType kByIndex[] = {ValueType::Int, ValueType::Long, ValueType::Bool,
                                    ValueType::Text};
  return kByIndex[value->index()];
}

int32_t MemorySettingsStore::getInt(const std::string& key, int32_t fallback) const {
  return get<int32_t>(key, fallback);
}

int64_t MemorySettingsStore::getLong(const std::string& key, int64_t fallback) const {
  return get<int64_t>(key, fallback);
}

bool MemorySettingsStore::getBool(const std::string& key, bool fallback) const {
  return get<bool>(key, fallback);
}

std::string MemorySettingsStore::getString(const std::string& key,
                                           const std::string& fallback) const {
  return get<std::string>(key, fallback);
}

void MemorySettingsStore::setInt(const std::string& key, int32_t value) {
  pending_[key] = value;
}

void MemorySettingsStore::setLong(const std::string& key, int64_t value) {
  pending_[key] = value;
}

void MemorySettingsStore::setBool(const std::string& key, bool value) {
  pending_[key] = value;
}

void MemorySettingsStore::setString(const std::string& key, const std::string& value) {
  pending_[key] = value;
}

std::string MemorySettingsStore::keepCopy() {
  ++copiesAsked_;
  return {};
}

void MemorySettingsStore::commit() {
  for (auto& [key, value] : pending_) committed_[key] = std::move(value);
  // The moved-from values must go, since a key left here would still hide its committed value from
  // find().
  pending_.clear();
  ++saveCount_;
}

bool MemorySettingsStore::isCommitted(const std::string& key) const {
  return committed_.count(key) != 0 && pending_.count(key) == 0;
}

}  // namespace nimbrel::platform
