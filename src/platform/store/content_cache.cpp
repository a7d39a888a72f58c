#include "platform/store/content_cache.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string_view>
#include <system_error>

#include "platform/store/file_sync.h"

namespace nimbrel::platform {

namespace {

constexpr char kMagic[8] = {'N', 'I', 'M', 'B', 'C', 'A', 'C', '2'};

// A fast 64-bit checksum taken eight bytes a step, over bytes that may come in pieces; it finds
// damage, it is not a defence.
class Checksum {
 public:
  void add(const uint8_t* data, size_t n) {
    length_ += n;
    while (n > 0 && carried_ > 0) {
      carry_[carried_++] = *data++, --n;
      if (carried_ == 8) word(carry_), carried_ = 0;
    }
    for (; n >= 8; data += 8, n -= 8) word(data);
    while (n > 0) carry_[carried_++] = *data++, --n;
  }
  uint64_t value() const {
    uint64_t h = h_ ^ length_;
    for (size_t i = 0; i < carried_; ++i) h = (h ^ carry_[i]) * 0x100000001B3ull;
    return h ^ (h >> 29);
  }
  uint64_t length() const { return length_; }

 private:
  void word(const uint8_t* p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    h_ = (h_ ^ w) * 0xFF51AFD7ED558CCDull;
    h_ ^= h_ >> 32;
  }
  uint64_t h_ = 0x9E3779B97F4A7C15ull;
  uint64_t length_ = 0;
  uint8_t carry_[8] = {};
  size_t carried_ = 0;
};

// A file is: magic, version length, version, payload, then the payload's length and checksum.
struct Head {
  char magic[8];
  uint64_t versionLength;
};
struct Tail {
  uint64_t payloadLength;
  uint64_t sum;
};

class FileSink final : public ByteSink {
 public:
  explicit FileSink(std::ofstream& out) : out_(out) {}
  void put(const void* data, size_t n) override {
    sum.add(static_cast<const uint8_t*>(data), n);
    out_.write(static_cast<const char*>(data), std::streamsize(n));
  }
  Checksum sum;

 private:
  std::ofstream& out_;
};

// A write takes a moment; a temporary file this old is nobody's, whatever its pid says now.
constexpr auto kLeftoverAge = std::chrono::hours(1);

std::string tempName(const std::string& name, long pid, unsigned serial) {
  return name + ".tmp." + std::to_string(pid) + "." + std::to_string(serial);
}

bool digits(std::string_view s, size_t most) {
  return !s.empty() && s.size() <= most &&
         std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The pid of the writer whose temporary file this is named as, if it is named as one:
// <entry>.tmp.<pid>.<serial>.
std::optional<pid_t> writerOf(std::string_view file) {
  const size_t serialDot = file.rfind('.');
  if (serialDot == std::string_view::npos || !digits(file.substr(serialDot + 1), 10))
    return std::nullopt;
  const std::string_view head = file.substr(0, serialDot);
  const size_t pidDot = head.rfind('.');
  if (pidDot == std::string_view::npos || !digits(head.substr(pidDot + 1), 9)) return std::nullopt;
  const std::string_view entry = head.substr(0, pidDot);
  constexpr std::string_view mark = ".tmp";
  if (entry.size() <= mark.size() || !entry.ends_with(mark)) return std::nullopt;
  return pid_t(std::stol(std::string(head.substr(pidDot + 1))));
}

bool isRunning(pid_t pid) {
  return pid > 0 && (::kill(pid, 0) == 0 || errno != ESRCH);
}

}  // namespace

ContentCache::ContentCache(std::filesystem::path folder, std::string version,
                           uint64_t maxEntryBytes)
    : folder_(std::move(folder)), version_(std::move(version)), maxEntryBytes_(maxEntryBytes) {}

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
  std::error_code ec;
  auto size = std::filesystem::file_size(fileOf(name), ec);
  const size_t frame = sizeof(Head) + version_.size() + sizeof(Tail);
  // Nothing is held for an entry larger than any kept one may be.
  if (ec || size < frame || size - frame > maxEntryBytes_) return std::nullopt;
  std::ifstream in(fileOf(name), std::ios::binary);
  Head h{};
  if (!in.read(reinterpret_cast<char*>(&h), sizeof h)) return std::nullopt;
  if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0 || h.versionLength != version_.size())
    return std::nullopt;
  std::string version(version_.size(), '\0');
  if (!in.read(version.data(), std::streamsize(version.size())) || version != version_)
    return std::nullopt;
  std::vector<uint8_t> bytes(size - frame);
  Tail t{};
  if (!in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size())) ||
      !in.read(reinterpret_cast<char*>(&t), sizeof t))
    return std::nullopt;
  Checksum sum;
  sum.add(bytes.data(), bytes.size());
  if (t.payloadLength != bytes.size() || t.sum != sum.value()) return std::nullopt;
  return bytes;
}

bool ContentCache::write(const std::string& name,
                         const std::function<void(ByteSink&)>& payload) const {
  if (folder_.empty()) return false;
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  // A name of its own for each writer, so that processes writing at once never share one.
  static std::atomic<unsigned> serial{0};
  auto temp = folder_ / tempName(name, ::getpid(), serial++);
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    Head h{};
    std::memcpy(h.magic, kMagic, sizeof kMagic);
    h.versionLength = version_.size();
    out.write(reinterpret_cast<const char*>(&h), sizeof h);
    out.write(version_.data(), std::streamsize(version_.size()));
    FileSink sink(out);
    payload(sink);
    Tail t{sink.sum.length(), sink.sum.value()};
    out.write(reinterpret_cast<const char*>(&t), sizeof t);
    out.flush();
    // An entry no reader would take is not kept.
    if (!out || sink.sum.length() > maxEntryBytes_) {
      std::filesystem::remove(temp, ec);
      return false;
    }
  }
  std::filesystem::rename(temp, fileOf(name), ec);
  if (!ec) {
    keepFilesDurable();
    return true;
  }
  std::filesystem::remove(temp, ec);
  return false;
}

bool ContentCache::write(const std::string& name, const std::vector<uint8_t>& bytes) const {
  return write(name, [&](ByteSink& s) { s.put(bytes.data(), bytes.size()); });
}

void ContentCache::removeLeftovers() const {
  if (folder_.empty()) return;
  namespace fs = std::filesystem;
  std::error_code ec;
  const auto oldest = fs::file_time_type::clock::now() - kLeftoverAge;
  for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
    const std::optional<pid_t> writer = writerOf(it->path().filename().string());
    // Only the cache's own temporary files, never what a link points to.
    std::error_code fileError;
    if (!writer || it->symlink_status(fileError).type() != fs::file_type::regular) continue;
    // A live writer still renames its file into place; our own writes may be under way too.
    const bool writing = *writer == ::getpid() || isRunning(*writer);
    const auto written = fs::last_write_time(it->path(), fileError);
    if (writing && (fileError || written > oldest)) continue;
    fs::remove(it->path(), fileError);
  }
}

}  // namespace nimbrel::platform
