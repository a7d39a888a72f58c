/*
 * Checks the on-disk cache of named entries and the packing of sprites and clips into the bytes
 * such an entry can hold. The cache tests write through one ContentCache, often read through
 * another, and damage or resize the file in between, so that what is accepted depends on the file
 * and not on memory. The pack tests make round trips, then cut, lengthen or fill the bytes with
 * bad numbers and expect no value back. Throughout, bad input gives an empty optional or false,
 * never a partial result.
 */
#include "platform/store/content_cache.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/store/content_pack.h"

namespace nimbrel::platform {
namespace {

namespace fs = std::filesystem;

// Owns a uniquely named folder and removes it with all its contents when the test's scope ends,
// also after a failed assertion.
class TempFolder {
 public:
  TempFolder() {
    // mkdtemp writes the chosen name over the six X's in place, which is why the pattern is a
    // string with a writable buffer.
    std::string pattern = (fs::temp_directory_path() / "nimbrel-cache-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempFolder() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Gives the same bytes for the same length: 3, 10, 17 and so on, modulo 256. As 7 is odd the
// pattern repeats only after 256 bytes, so a piece that is lost or misplaced by a few bytes shows
// up. A shorter result is a prefix of a longer one.
std::vector<uint8_t> someBytes(size_t n) {
  std::vector<uint8_t> b(n);
  for (size_t i = 0; i < n; ++i) b[i] = uint8_t(i * 7 + 3);
  return b;
}

// A file that cannot be opened gives an empty vector, the same as an empty file.
std::vector<char> fileBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Truncating first matters when the new bytes are fewer than the old ones, as no old tail may
// remain.
void setFileBytes(const fs::path& p, const std::vector<char>& bytes) {
  std::ofstream(p, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), std::streamsize(bytes.size()));
}

TEST(ContentCache, KeepsBytesAcrossInstancesAndReplacesThemWhole) {
  TempFolder dir;
  fs::path folder = dir.path() / "deeper" / "nimbrel";  // made on first write
  // A new object is made for each call, so the bytes read back can come from the folder alone.
  ASSERT_TRUE(ContentCache(folder, "v1").write("art", someBytes(1000)));
  EXPECT_EQ(ContentCache(folder, "v1").read("art"), someBytes(1000));
  // The second write is much shorter, 13 bytes after 1000, so a write over the old entry without
  // cutting it would leave a tail.
  ASSERT_TRUE(ContentCache(folder, "v1").write("art", someBytes(13)));
  EXPECT_EQ(ContentCache(folder, "v1").read("art"), someBytes(13));
  EXPECT_FALSE(ContentCache(folder, "v1").read("other").has_value());
  // Nothing but the entry is left behind: no temporary file survives a write.
  std::vector<std::string> names;
  for (auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"art.cache"});
}

TEST(ContentCache, BytesWrittenInPiecesOfAnySizeReadBackWhole) {
  TempFolder dir;
  ContentCache cache(dir.path(), "v1");
  std::vector<uint8_t> all = someBytes(1000);
  // The sizes lie on both sides of 8 and also leave short last pieces: 999 leaves one byte of the
  // 1000, and 7 leaves six. All of them must give the same entry.
  for (size_t piece : {1u, 3u, 7u, 8u, 9u, 64u, 999u}) {
    ASSERT_TRUE(cache.write("art", [&](ByteSink& sink) {
      for (size_t at = 0; at < all.size(); at += piece)
        sink.put(all.data() + at, std::min(piece, all.size() - at));
    }));
    EXPECT_EQ(cache.read("art"), all) << "pieces of " << piece;
  }
}

TEST(ContentCache, ReadsADamagedOrStaleEntryAsMissing) {
  // The reader's version defaults to the writer's "v1", so in all cases but the last it is the
  // damage alone that must be noticed.
  struct Case {
    std::string name;
    std::function<void(std::vector<char>&)> damage;
    std::string readerVersion = "v1";
  };
  // The offsets count from both ends of the file. By the names of the cases the magic starts at
  // byte 0, the version is at 16, and the length and the checksum take up the last 16 bytes. A
  // byte 30 from the end is then still payload.
  const std::vector<Case> cases = {
      {"a payload byte changed", [](auto& b) { b[b.size() - 30] ^= 0x01; }},
      {"the last byte cut off", [](auto& b) { b.pop_back(); }},
      {"a byte too many", [](auto& b) { b.push_back(0); }},
      {"the magic changed", [](auto& b) { b[0] = 'X'; }},
      {"the version changed", [](auto& b) { b[16] ^= 0x01; }},
      {"the length changed", [](auto& b) { b[b.size() - 16] ^= 0x40; }},
      {"the checksum changed", [](auto& b) { b[b.size() - 8] ^= 0x01; }},
      {"nothing in the file", [](auto& b) { b.clear(); }},
      {"made by another version", [](auto&) {}, "v2"},
  };
  // Every case starts from a sound entry in a folder of its own, so damage cannot carry over.
  for (const Case& c : cases) {
    TempFolder dir;
    ASSERT_TRUE(ContentCache(dir.path(), "v1").write("art", someBytes(5000)));
    fs::path file = dir.path() / "art.cache";
    std::vector<char> bytes = fileBytes(file);
    c.damage(bytes);
    setFileBytes(file, bytes);
    EXPECT_FALSE(ContentCache(dir.path(), c.readerVersion).read("art").has_value()) << c.name;
  }
}

TEST(ContentCache, AnEntryLargerThanTheBoundIsNeitherKeptNorRead) {
  TempFolder dir;
  // The third argument is the bound, and it is inclusive: 100 bytes pass and 101 do not. It counts
  // the payload, since the file that holds 100 bytes of it is itself longer and is still read.
  ContentCache small(dir.path(), "v1", 100);
  EXPECT_TRUE(small.write("art", someBytes(100)));
  EXPECT_EQ(small.read("art"), someBytes(100));
  EXPECT_FALSE(small.write("art", someBytes(101)));
  EXPECT_EQ(small.read("art"), someBytes(100)) << "the entry before stays";
  // A cache with a wider bound writes an undamaged entry of 101 bytes here, which shows that the
  // bound is checked on reading as well as on writing.
  ASSERT_TRUE(ContentCache(dir.path(), "v1", 1000).write("art", someBytes(101)));
  EXPECT_FALSE(small.read("art").has_value()) << "a whole entry over the bound";
  std::vector<std::string> names;
  // The refused write must not leave a temporary file either.
  for (auto& e : fs::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"art.cache"});
}

// A huge entry with a sound head: its size is checked before anything is held for it, so it
// costs nothing under a memory limit that the whole file would break.
TEST(ContentCache, AHugeEntryIsRefusedBeforeItsBytesAreHeld) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's own reservations exceed any address-space limit";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "the sanitizer's own reservations exceed any address-space limit";
#endif
#endif
  TempFolder dir;
  ContentCache cache(dir.path(), "v1");
  // A real entry is written first so that the head of the enlarged file is genuine and the size is
  // what must stop the read.
  ASSERT_TRUE(cache.write("art", someBytes(64)));
  fs::resize_file(dir.path() / "art.cache", uint64_t(8) << 30);  // sparse: no disk is used
  // The statement runs in a child process, so the 2 GiB limit does not stay on the test itself.
  // Exit code 0 means that the entry was refused, 1 that it was read and 2 that the limit could
  // not be set. A read that tried to hold the 8 GiB would fail to allocate and never reach code 0.
  EXPECT_EXIT(
      {
        rlimit limit{};
        limit.rlim_cur = limit.rlim_max = uint64_t(2) << 30;
        if (::setrlimit(RLIMIT_AS, &limit) != 0) _exit(2);
        _exit(cache.read("art").has_value() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

// A pid that no process has: a child's, once it is reaped.
pid_t goneProcess() {
  pid_t pid = ::fork();
  // _exit skips the exit handlers and the flushing of buffers that the child inherited from the
  // test.
  if (pid == 0) _exit(0);
  ::waitpid(pid, nullptr, 0);
  // The system may hand the number out again later, so the test counts on that not happening while
  // it runs.
  return pid;
}

// A leftover is known by its name, an entry name followed by .tmp., a pid and a number. It goes
// when that process is gone or when the file is old, and it stays if the process is alive and the
// file is fresh.
TEST(ContentCache, RemovesOnlyTheTemporaryFilesNoWriteCanStillRename) {
  TempFolder dir, outside;
  const std::string gone = std::to_string(goneProcess());
  const std::string self = std::to_string(::getpid());
  const std::string parent = std::to_string(::getppid());  // alive while the test runs
  struct File {
    std::string name;
    bool removed;
    bool old = false;
  };
  // The names further down each break the pattern in one way: no number, a letter for the number,
  // something before the pid, no entry name, or a further suffix. They stay although their pid is
  // gone. The old art.cache and notes.txt show that age alone removes nothing.
  const std::vector<File> files = {
      {"art.tmp." + gone + ".0", true},
      {"hero_skin_2.tmp." + gone + ".17", true},
      {"art.tmp." + self + ".3", false},  // this process may be writing it now
      {"art.tmp." + self + ".4", true, true},
      {"art.tmp." + parent + ".0", false},
      {"art.tmp." + parent + ".1", true, true},  // a pid used again by another process
      {"art.cache", false, true},
      {"art.tmp." + gone, false},
      {"art.tmp." + gone + ".x", false},
      {"art.tmp.x." + gone, false},
      {".tmp." + gone + ".0", false},
      {"art.tmp." + gone + ".0.cache", false},
      {"notes.txt", false, true},
  };
  const auto twoHoursAgo = fs::file_time_type::clock::now() - std::chrono::hours(2);
  for (const File& f : files) {
    setFileBytes(dir.path() / f.name, {'x'});
    // The time is set after the bytes are written, because writing would make the file fresh
    // again.
    if (f.old) fs::last_write_time(dir.path() / f.name, twoHoursAgo);
  }
  // Neither a link nor a folder of such a name is the cache's own, nor what a link points to.
  setFileBytes(outside.path() / "theirs", {'y'});
  // The link and the folder below carry the name of a removable leftover with a dead pid, so it is
  // their kind alone that keeps them.
  fs::create_symlink(outside.path() / "theirs", dir.path() / ("link.tmp." + gone + ".0"));
  fs::create_directory(dir.path() / ("folder.tmp." + gone + ".0"));

  ContentCache(dir.path(), "v1").removeLeftovers();
  for (const File& f : files) EXPECT_EQ(!fs::exists(dir.path() / f.name), f.removed) << f.name;
  // is_symlink looks at the link itself, whereas exists would follow it to its target.
  EXPECT_TRUE(fs::is_symlink(dir.path() / ("link.tmp." + gone + ".0")));
  EXPECT_EQ(fileBytes(outside.path() / "theirs"), std::vector<char>{'y'});
  EXPECT_TRUE(fs::is_directory(dir.path() / ("folder.tmp." + gone + ".0")));
  ContentCache({}, "v1").removeLeftovers();  // no folder: nothing to do, nothing fails
}

TEST(ContentCache, WithoutAFolderKeepsNothing) {
  // An empty path stands for no folder: a write reports false and a read finds nothing, without an
  // exception.
  ContentCache none({}, "v1");
  EXPECT_FALSE(none.write("art", someBytes(10)));
  EXPECT_FALSE(none.read("art").has_value());
}

// Sets an environment variable for one scope and puts the old value back.
class EnvVar {
 public:
  // The old value is copied before setenv runs, since the pointer from getenv may not stay valid
  // after the change. Only the pointer to the name is kept, so the name must outlive the object,
  // as a literal does.
  EnvVar(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    if (old) old_ = old;
    had_ = old != nullptr;
    setenv(name, value, 1);
  }
  ~EnvVar() {
    // An unset variable and an empty one are different states, so one that was unset is removed
    // again and not set to "".
    if (had_)
      setenv(name_, old_.c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::string old_;
  bool had_ = false;
};

TEST(ContentCache, TheUserFolderFollowsTheCacheHomeThenHome) {
  EnvVar home("HOME", "/home/player");
  {
    EnvVar cache("XDG_CACHE_HOME", "/some/where");
    EXPECT_EQ(ContentCache::userFolder(), fs::path("/some/where/nimbrel"));
  }
  EnvVar empty("XDG_CACHE_HOME", "");  // empty counts as unset
  EXPECT_EQ(ContentCache::userFolder(), fs::path("/home/player/.cache/nimbrel"));
}

TEST(ContentPack, SpritesAndClipsComeBackAsTheyWent) {
  Image img(3, 2);
  // The values include 0 and all bits set, so a pixel that loses its high bits or is read with a
  // sign does not compare equal.
  img.pixels = {1, 2, 3, 0xFFFFFFFFu, 0x80FF0000u, 0};
  // The second sprite gives no pixels per unit, so the value it got by default must survive the
  // trip too.
  std::vector<SpritePtr> sprites{Sprite::make("ship", img, 160.0f),
                                 Sprite::make("dot", Image(1, 1, 7))};
  auto back = unpackSprites(packSprites(sprites));
  ASSERT_TRUE(back.has_value());
  ASSERT_EQ(back->size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ((*back)[i]->name, sprites[i]->name);
    EXPECT_EQ((*back)[i]->pixelsPerUnit, sprites[i]->pixelsPerUnit);
    EXPECT_EQ((*back)[i]->image()->width, sprites[i]->image()->width);
    EXPECT_EQ((*back)[i]->image()->pixels, sprites[i]->image()->pixels);
  }
  // The samples reach both ends of the 16-bit range, and the clips differ in length, so a wrong
  // boundary between them would show.
  std::vector<AudioClipPtr> clips{AudioClip::make("hit", {1, -2, 32767, -32768}),
                                  AudioClip::make("tick", {-5})};
  auto clipsBack = unpackClips(packClips(clips));
  ASSERT_TRUE(clipsBack.has_value());
  ASSERT_EQ(clipsBack->size(), 2u);
  EXPECT_EQ((*clipsBack)[0]->name, "hit");
  EXPECT_EQ((*clipsBack)[0]->samples(), clips[0]->samples());
  EXPECT_EQ((*clipsBack)[1]->samples(), clips[1]->samples());
}

TEST(ContentPack, BytesCutShortOrRunningOverGiveNothing) {
  std::vector<uint8_t> sprites = packSprites({Sprite::make("ship", Image(4, 3, 9), 100.0f)});
  std::vector<uint8_t> clips = packClips({AudioClip::make("hit", {1, 2, 3})});
  // Tries every proper prefix, from no bytes at all to one byte short. The whole length is left
  // out by the strict comparison, because that one is valid.
  for (size_t n = 0; n < sprites.size(); ++n) {
    std::vector<uint8_t> cut(sprites.begin(), sprites.begin() + ptrdiff_t(n));
    EXPECT_FALSE(unpackSprites(cut).has_value()) << "sprites cut to " << n;
  }
  for (size_t n = 0; n < clips.size(); ++n) {
    std::vector<uint8_t> cut(clips.begin(), clips.begin() + ptrdiff_t(n));
    EXPECT_FALSE(unpackClips(cut).has_value()) << "clips cut to " << n;
  }
  // One byte more than needed must be refused as well, so the packed form has to account for its
  // exact length.
  sprites.push_back(0);
  clips.push_back(0);
  EXPECT_FALSE(unpackSprites(sprites).has_value());
  EXPECT_FALSE(unpackClips(clips).has_value());
}

// Every number of a kept picture or clip is in the range the renderer and the mixer can use;
// one out of it, anywhere in the list, gives nothing, and the edges of each range are kept.
TEST(ContentPack, NumbersOutOfTheirRangeGiveNothing) {
  // Comparisons with NaN are false, so a check that only asks whether a number is below the least
  // or above the most would let it through.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Picture {
    std::string name;
    int w, h;
    float ppu;
    bool kept;
  };
  // The side limits are tried exactly at the edge and one past it. The largest sides are paired
  // with a side of 1, which keeps the pictures small in memory.
  const std::vector<Picture> pictures = {
      {"pixels per unit 0", 4, 4, 0.0f, false},
      {"pixels per unit negative", 4, 4, -160.0f, false},
      {"pixels per unit NaN", 4, 4, nan, false},
      {"pixels per unit -NaN", 4, 4, -nan, false},
      {"pixels per unit inf", 4, 4, inf, false},
      {"pixels per unit -inf", 4, 4, -inf, false},
      {"pixels per unit below the least", 4, 4, 0.5f, false},
      {"pixels per unit above the most", 4, 4, 20000.0f, false},
      {"0 x 0", 0, 0, 100.0f, false},
      {"0 wide", 0, 4, 100.0f, false},
      {"0 high", 4, 0, 100.0f, false},
      {"too wide", int(kMaxPictureSide) + 1, 1, 100.0f, false},
      {"too high", 1, int(kMaxPictureSide) + 1, 100.0f, false},
      {"the least of each", 1, 1, kMinPixelsPerUnit, true},
      {"the most of each", int(kMaxPictureSide), 1, kMaxPixelsPerUnit, true},
      {"the tallest", 1, int(kMaxPictureSide), 160.0f, true},
  };
  for (const Picture& p : pictures) {
    // A sound picture comes first and the tested one second, so the check has to go past the first
    // item, and one bad item must spoil the whole list.
    std::vector<SpritePtr> list{Sprite::make("a", Image(2, 2, 5), 160.0f),
                                Sprite::make("b", Image(p.w, p.h, 9), p.ppu)};
    EXPECT_EQ(unpackSprites(packSprites(list)).has_value(), p.kept) << p.name;
  }
  struct Clip {
    std::string name;
    size_t samples;
    bool kept;
  };
  const std::vector<Clip> clips = {
      {"no samples", 0, false},
      {"longer than the longest", size_t(kMaxClipSamples) + 1, false},
      {"one sample", 1, true},
      {"the longest", kMaxClipSamples, true},
  };
  for (const Clip& c : clips) {
    // The same arrangement as for the pictures: the clip before is sound, so it is the second that
    // decides.
    std::vector<AudioClipPtr> list{AudioClip::make("a", {1, 2}),
                                   AudioClip::make("b", AudioClip::Samples(c.samples, 3))};
    EXPECT_EQ(unpackClips(packClips(list)).has_value(), c.kept) << c.name;
  }
}

}  // namespace
}  // namespace nimbrel::platform
