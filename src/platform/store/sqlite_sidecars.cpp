#include "platform/store/sqlite_sidecars.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

namespace nimbrel::platform {

namespace {

constexpr uint32_t kWalMagicLittle = 0x377f0682;
constexpr uint32_t kWalMagicBig = 0x377f0683;
constexpr size_t kWalHeaderSize = 32;
constexpr size_t kFrameHeaderSize = 24;
constexpr size_t kUserVersionOffset = 60;
constexpr size_t kPageSizeOffset = 16;
// Every connection holds a read lock on this byte of the -shm file while it has it open.
constexpr off_t kShmDeadManSwitch = 128;

using Bytes = std::string;

uint32_t bigEndian32(const Bytes& b, size_t at) {
  const auto* p = reinterpret_cast<const unsigned char*>(b.data() + at);
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

uint32_t littleEndian32(const Bytes& b, size_t at) {
  const auto* p = reinterpret_cast<const unsigned char*>(b.data() + at);
  return (uint32_t{p[3]} << 24) | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
}

Bytes readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Bytes readStart(const std::string& path, size_t count) {
  std::ifstream in(path, std::ios::binary);
  Bytes bytes(count, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(count));
  bytes.resize(static_cast<size_t>(in.gcount()));
  return bytes;
}

// A link counts as there even when it leads nowhere: SQLite would open or make what it names.
bool exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

// SQLite only ever makes plain files beside its database; anything else was put there.
bool isPlainFile(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(std::filesystem::symlink_status(path, ec));
}

// SQLite's WAL checksum: 32-bit words in the byte order the magic names, two running sums.
struct Checksum {
  bool big;
  uint32_t s0 = 0;
  uint32_t s1 = 0;
  void add(const Bytes& b, size_t from, size_t count) {
    for (size_t i = from; i + 8 <= from + count; i += 8) {
      s0 += (big ? bigEndian32(b, i) : littleEndian32(b, i)) + s1;
      s1 += (big ? bigEndian32(b, i + 4) : littleEndian32(b, i + 4)) + s0;
    }
  }
  bool matches(const Bytes& b, size_t at) const {
    return bigEndian32(b, at) == s0 && bigEndian32(b, at + 4) == s1;
  }
};

// What the committed part of a WAL file holds, as SQLite would read it.
struct WalContents {
  uint32_t pageSize = 0;
  bool hasCommits = false;
  bool everyCommitHasPage1 = true;
  std::optional<uint32_t> lastPage1Id;  // user_version of the last committed page 1
};

std::optional<WalContents> readWal(const Bytes& wal) {
  if (wal.size() < kWalHeaderSize) return std::nullopt;
  const uint32_t magic = bigEndian32(wal, 0);
  if (magic != kWalMagicLittle && magic != kWalMagicBig) return std::nullopt;
  Checksum sum{magic == kWalMagicBig};
  sum.add(wal, 0, 24);
  if (!sum.matches(wal, 24)) return std::nullopt;
  WalContents contents;
  contents.pageSize = bigEndian32(wal, 8);
  const size_t frameSize = kFrameHeaderSize + contents.pageSize;
  std::optional<uint32_t> page1InTransaction;
  bool transactionHasPage1 = false;
  for (size_t at = kWalHeaderSize; at + frameSize <= wal.size(); at += frameSize) {
    if (std::memcmp(wal.data() + at + 8, wal.data() + 16, 8) != 0) break;  // another generation
    sum.add(wal, at, 8);
    sum.add(wal, at + kFrameHeaderSize, contents.pageSize);
    if (!sum.matches(wal, at + 16)) break;
    if (bigEndian32(wal, at) == 1) {
      transactionHasPage1 = true;
      page1InTransaction = bigEndian32(wal, at + kFrameHeaderSize + kUserVersionOffset);
    }
    if (bigEndian32(wal, at + 4) == 0) continue;  // not the last frame of a commit
    contents.hasCommits = true;
    contents.everyCommitHasPage1 = contents.everyCommitHasPage1 && transactionHasPage1;
    if (transactionHasPage1) contents.lastPage1Id = page1InTransaction;
    transactionHasPage1 = false;
  }
  return contents;
}

uint32_t filePageSize(const Bytes& header) {
  const uint32_t raw = (bigEndian32(header, kPageSizeOffset) >> 16) & 0xffff;
  return raw == 1 ? 65536 : raw;
}

// True when some connection, of this process or another, has the database open.
bool shmInUse(const std::string& shmPath) {
  const int fd = ::open(shmPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return false;
  struct flock probe = {};
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  probe.l_start = kShmDeadManSwitch;
  probe.l_len = 1;
  const bool locked = ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
  ::close(fd);
  return locked;
}

std::string judgeWal(const std::string& dbPath, const std::string& walPath) {
  const Bytes header = readStart(dbPath, 100);
  if (header.size() < 100) return {};
  const uint32_t id = bigEndian32(header, kUserVersionOffset);
  if (id == 0) return {};
  const std::optional<WalContents> wal = readWal(readAll(walPath));
  if (!wal || !wal->hasCommits) return {};  // SQLite finds nothing in it to adopt
  if (wal->pageSize != filePageSize(header)) return "its -wal file has pages of another size";
  if (!wal->everyCommitHasPage1 || wal->lastPage1Id != id) {
    return "its -wal file belongs to another database";
  }
  return {};
}

}  // namespace

uint32_t fileStoreId(const std::string& dbPath) {
  const Bytes header = readStart(dbPath, 100);
  return header.size() < 100 ? 0 : bigEndian32(header, kUserVersionOffset);
}

ForeignSidecars findForeignSidecars(const std::string& dbPath) {
  const std::string wal = dbPath + "-wal";
  const std::string shm = dbPath + "-shm";
  const bool hasWal = exists(wal);
  const bool hasShm = exists(shm);
  if (!hasWal && !hasShm) return {};
  std::vector<std::string> all;
  if (hasWal) all.push_back("-wal");
  if (hasShm) all.push_back("-shm");
  if ((hasWal && !isPlainFile(wal)) || (hasShm && !isPlainFile(shm))) {
    return {all, "its -wal or -shm file is a link or not a file"};
  }
  if (hasShm && shmInUse(shm)) return {};
  if (!exists(dbPath)) return {all, "a -wal or -shm file lies there without its database"};
  if (!hasWal) return {{"-shm"}, "a -shm file lies there without its -wal file"};
  if (std::string reason = judgeWal(dbPath, wal); !reason.empty()) return {all, reason};
  return {};
}

}  // namespace nimbrel::platform
