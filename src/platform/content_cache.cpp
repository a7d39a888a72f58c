/*
 * Keeps each entry as a framed file that can prove itself whole. On writing, the payload passes
 * through a FileSink that sums the bytes on their way to a temporary file, which takes the entry's
 * name only once the stream has flushed without error. Reading walks the same frame in the same
 * order and returns nothing at the first mismatch, so the two sides must change together.
 */
#include "platform/content_cache.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <system_error>

#include "platform/file_sync.h"

namespace nimbrel::platform {

namespace {

constexpr char kMagic[8] = {'N', 'I', 'M', 'B', 'C', 'A', 'C', '2'};

// A fast 64-bit checksum taken eight bytes a step, over bytes that may come in pieces; it finds
// damage, it is not a defence.
class Checksum {
 public:
  // Bytes short of a full word wait in carry_, so the sum does not depend on how the payload was
  // split: pieces of 5 and 6 bytes make one word and leave 3 carried, just as one piece of 11
  // does. The write side may sum many pieces where read sums one.
  void add(const uint8_t* data, size_t n) {
    length_ += n;
    while (n > 0 && carried_ > 0) {
      carry_[carried_++] = *data++, --n;
      if (carried_ == 8) word(carry_), carried_ = 0;
    }
    for (; n >= 8; data += 8, n -= 8) word(data);
    while (n > 0) carry_[carried_++] = *data++, --n;
  }
  // Mixes the length and the carried bytes into a copy, leaving the state as it was, so more bytes
  // may still be added.
  uint64_t value() const {
    uint64_t h = h_ ^ length_;
    for (size_t i = 0; i < carried_; ++i) h = (h ^ carry_[i]) * 0x100000001B3ull;
    return h ^ (h >> 29);
  }
  uint64_t length() const { return length_; }

 private:
  void word(const uint8_t* p) {
    uint64_t w;
    // Copied because p may not be aligned for a uint64_t; the word takes the machine's own byte
    // order.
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
  // Written to the file as raw bytes: two eight-byte members, no padding.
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
  // A failed write is not reported here; it stays in the stream's state, which ContentCache::write
  // tests after the flush.
  void put(const void* data, size_t n) override {
    sum.add(static_cast<const uint8_t*>(data), n);
    out_.write(static_cast<const char*>(data), std::streamsize(n));
  }
  Checksum sum;

 private:
  std::ofstream& out_;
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
  std::error_code ec;
  auto size = std::filesystem::file_size(fileOf(name), ec);
  // Everything but the payload: a version of 5 characters gives 16 + 5 + 16 = 37, so a file of 137
  // bytes holds 100 of payload. The size test below keeps size - frame from wrapping around.
  const size_t frame = sizeof(Head) + version_.size() + sizeof(Tail);
  if (ec || size < frame) return std::nullopt;
  std::ifstream in(fileOf(name), std::ios::binary);
  Head h{};
  if (!in.read(reinterpret_cast<char*>(&h), sizeof h)) return std::nullopt;
  // With the length matched first, the version buffer is sized from version_ and not from a number
  // in the file.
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
  // The tail was read from where the file's size puts it, so a file cut short or grown has other
  // bytes there and fails.
  if (t.payloadLength != bytes.size() || t.sum != sum.value()) return std::nullopt;
  return bytes;
}

bool ContentCache::write(const std::string& name,
                         const std::function<void(ByteSink&)>& payload) const {
  if (folder_.empty()) return false;
  std::error_code ec;
  // The result is not looked at: if the folder cannot be made, the stream below fails to open and
  // write returns false.
  std::filesystem::create_directories(folder_, ec);
  // A name of its own for each writer, so that processes writing at once never share one.
  static std::atomic<unsigned> serial{0};
  auto temp =
      folder_ / (name + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(serial++));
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
    // Pushes out buffered bytes so that a full disk shows in the test below. The scope then closes
    // the file before the rename.
    out.flush();
    if (!out) {
      std::filesystem::remove(temp, ec);
      return false;
    }
  }
  // Both names are in one folder, hence on one file system, where a rename replaces the old entry
  // in a single step.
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

}  // namespace nimbrel::platform
