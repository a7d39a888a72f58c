#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace nimbrel::platform {

/// Generated content kept between runs, one file an entry in one folder. Each file carries the
/// version of what made it, its length and a checksum; a file that fails any of these reads as
/// missing, so a damaged or stale entry is made again and never trusted.
class ContentCache {
 public:
  /// An empty folder keeps nothing: every read misses and every write is skipped.
  ContentCache(std::filesystem::path folder, std::string version);
  /// $XDG_CACHE_HOME/nimbrel, else $HOME/.cache/nimbrel; empty when neither is set.
  static std::filesystem::path userFolder();
  /// The bytes kept under name, when they are there, whole and of this version.
  std::optional<std::vector<uint8_t>> read(const std::string& name) const;
  /// Keeps bytes under name: written to a temporary file and renamed over the old one, so a
  /// reader sees the old entry or the new one, never a part. False when it cannot.
  bool write(const std::string& name, const std::vector<uint8_t>& bytes) const;

 private:
  std::filesystem::path fileOf(const std::string& name) const;

  std::filesystem::path folder_;
  std::string version_;
};

}  // namespace nimbrel::platform
