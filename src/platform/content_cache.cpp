#include "platform/content_cache.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <system_error>

namespace nimbrel::platform {

namespace {

constexpr char kMagic[8] = {'N', 'I', 'M', 'B', 'C', 'A', 'C', '1'};

// A fast 64-bit checksum, eight bytes a step; it finds damage, it is not a defence.
uint64_t checksum(const uint8_t* data, size_t n) {
  uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    std::memcpy(&w, data + i, 8);
    h = (h ^ w) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 32;
  }
  for (; i < n; ++i) h = (h ^ data[i]) * 0x100000001B3ull;
  return h ^ (h >> 29);
}

struct Header {
  char magic[8];
  uint64_t versionLength;
  uint64_t payloadLength;
  uint64_t sum;
};

}  // namespace

ContentCache::ContentCache(std::filesystem::path folder, std::string version)
    : folder_(std::move(folder)), version_(std::move(version)) {}

std::filesystem::path ContentCache::userFolder() {
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  if (xdg && *xdg) return std::filesystem::path(xdg) / "nimbrel";
  const char* home = std::getenv("HOME");
  if (home && *home) return std::filesystem::path(home) / ".cache" / "nimbrel";
  return {};
}

std::filesystem::path ContentCache::fileOf(const std::string& name) const {
  return folder_ / (name + ".cache");
}

std::optional<std::vector<uint8_t>> ContentCache::read(const std::string& name) const {
  if (folder_.empty()) return std::nullopt;
  std::ifstream in(fileOf(name), std::ios::binary);
  Header h{};
  if (!in.read(reinterpret_cast<char*>(&h), sizeof h)) return std::nullopt;
  if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0 || h.versionLength != version_.size())
    return std::nullopt;
  std::string version(version_.size(), '\0');
  if (!in.read(version.data(), std::streamsize(version.size())) || version != version_)
    return std::nullopt;
  // The length must match the file exactly before anything that large is made.
  std::error_code ec;
  auto size = std::filesystem::file_size(fileOf(name), ec);
  if (ec || size != sizeof h + version.size() + h.payloadLength) return std::nullopt;
  std::vector<uint8_t> bytes(h.payloadLength);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size())))
    return std::nullopt;
  if (checksum(bytes.data(), bytes.size()) != h.sum) return std::nullopt;
  return bytes;
}

bool ContentCache::write(const std::string& name, const std::vector<uint8_t>& bytes) const {
  if (folder_.empty()) return false;
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  // A name of its own for each writer, so that processes writing at once never share one.
  static std::atomic<unsigned> serial{0};
  auto temp =
      folder_ / (name + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(serial++));
  Header h{};
  std::memcpy(h.magic, kMagic, sizeof kMagic);
  h.versionLength = version_.size();
  h.payloadLength = bytes.size();
  h.sum = checksum(bytes.data(), bytes.size());
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(&h), sizeof h);
    out.write(version_.data(), std::streamsize(version_.size()));
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    out.flush();
    if (!out) {
      std::filesystem::remove(temp, ec);
      return false;
    }
  }
  std::filesystem::rename(temp, fileOf(name), ec);
  if (!ec) return true;
  std::filesystem::remove(temp, ec);
  return false;
}

}  // namespace nimbrel::platform
