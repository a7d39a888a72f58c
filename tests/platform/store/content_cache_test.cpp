#include "platform/store/content_cache.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/store/content_pack.h"

namespace nimbrel::platform {
namespace {

namespace fs = std::filesystem;

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "nimbrel-cache-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempFolder() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

std::vector<uint8_t> someBytes(size_t n) {
  std::vector<uint8_t> b(n);
  for (size_t i = 0; i < n; ++i) b[i] = uint8_t(i * 7 + 3);
  return b;
}

std::vector<char> fileBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void setFileBytes(const fs::path& p, const std::vector<char>& bytes) {
  std::ofstream(p, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), std::streamsize(bytes.size()));
}

TEST(ContentCache, KeepsBytesAcrossInstancesAndReplacesThemWhole) {
  TempFolder dir;
  fs::path folder = dir.path() / "deeper" / "nimbrel";  // made on first write
  ASSERT_TRUE(ContentCache(folder, "v1").write("art", someBytes(1000)));
  EXPECT_EQ(ContentCache(folder, "v1").read("art"), someBytes(1000));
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
  for (size_t piece : {1u, 3u, 7u, 8u, 9u, 64u, 999u}) {
    ASSERT_TRUE(cache.write("art", [&](ByteSink& sink) {
      for (size_t at = 0; at < all.size(); at += piece)
        sink.put(all.data() + at, std::min(piece, all.size() - at));
    }));
    EXPECT_EQ(cache.read("art"), all) << "pieces of " << piece;
  }
}

TEST(ContentCache, ReadsADamagedOrStaleEntryAsMissing) {
  struct Case {
    std::string name;
    std::function<void(std::vector<char>&)> damage;
    std::string readerVersion = "v1";
  };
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

TEST(ContentCache, WithoutAFolderKeepsNothing) {
  ContentCache none({}, "v1");
  EXPECT_FALSE(none.write("art", someBytes(10)));
  EXPECT_FALSE(none.read("art").has_value());
}

// Sets an environment variable for one scope and puts the old value back.
class EnvVar {
 public:
  EnvVar(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    if (old) old_ = old;
    had_ = old != nullptr;
    setenv(name, value, 1);
  }
  ~EnvVar() {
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
  img.pixels = {1, 2, 3, 0xFFFFFFFFu, 0x80FF0000u, 0};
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
  std::vector<AudioClipPtr> clips{AudioClip::make("hit", {1, -2, 32767, -32768}),
                                  AudioClip::make("none", {})};
  auto clipsBack = unpackClips(packClips(clips));
  ASSERT_TRUE(clipsBack.has_value());
  ASSERT_EQ(clipsBack->size(), 2u);
  EXPECT_EQ((*clipsBack)[0]->name, "hit");
  EXPECT_EQ((*clipsBack)[0]->samples(), clips[0]->samples());
  EXPECT_TRUE((*clipsBack)[1]->samples().empty());
}

TEST(ContentPack, BytesCutShortOrRunningOverGiveNothing) {
  std::vector<uint8_t> sprites = packSprites({Sprite::make("ship", Image(4, 3, 9), 100.0f)});
  std::vector<uint8_t> clips = packClips({AudioClip::make("hit", {1, 2, 3})});
  for (size_t n = 0; n < sprites.size(); ++n) {
    std::vector<uint8_t> cut(sprites.begin(), sprites.begin() + ptrdiff_t(n));
    EXPECT_FALSE(unpackSprites(cut).has_value()) << "sprites cut to " << n;
  }
  for (size_t n = 0; n < clips.size(); ++n) {
    std::vector<uint8_t> cut(clips.begin(), clips.begin() + ptrdiff_t(n));
    EXPECT_FALSE(unpackClips(cut).has_value()) << "clips cut to " << n;
  }
  sprites.push_back(0);
  clips.push_back(0);
  EXPECT_FALSE(unpackSprites(sprites).has_value());
  EXPECT_FALSE(unpackClips(clips).has_value());
}

}  // namespace
}  // namespace nimbrel::platform
