#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace nimbrel::platform {

/// Where the bytes of a cache entry go, piece by piece, so that nothing is copied whole first.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual void put(const void* data, size_t n) = 0;
};

/// Generated content kept between runs, one file an entry in one folder. Each file carries the
/// version of what made it, its length and a checksum; a file that fails any of these, or is
/// larger than an entry may be, reads as missing, so a damaged or stale entry is made again and
/// never trusted.
class ContentCache {
 public:
  /// The largest payload an entry may hold unless the cache is told otherwise.
  static constexpr uint64_t kMaxEntryBytes = uint64_t(64) << 20;
  /// An empty folder keeps nothing: every read misses and every write is skipped.
  ContentCache(std::filesystem::path folder, std::string version,
               uint64_t maxEntryBytes = kMaxEntryBytes);
  /// $XDG_CACHE_HOME/nimbrel, else $HOME/.cache/nimbrel; empty when neither is set.
  static std::filesystem::path userFolder();
  /// The bytes kept under name, when they are there, whole and of this version.
  std::optional<std::vector<uint8_t>> read(const std::string& name) const;
  /// Keeps what payload puts under name: written to a temporary file and renamed over the old
  /// one, so a reader sees the old entry or the new one, never a part. False when it cannot.
  bool write(const std::string& name, const std::function<void(ByteSink&)>& payload) const;
  /// The same for bytes at hand.
  bool write(const std::string& name, const std::vector<uint8_t>& bytes) const;
  /// Removes the temporary files of writes that were killed half-way: those of processes that
  /// are gone, and any old enough that no write can still be making it.
  void removeLeftovers() const;

 private:
  std::filesystem::path fileOf(const std::string& name) const;

  std::filesystem::path folder_;
  std::string version_;
  uint64_t maxEntryBytes_;
};

}  // namespace nimbrel::platform
