/*
 * Checks that the game's pictures and sounds are the ones the generators make, that they are made
 * no sooner than needed, and that bad cache entries are replaced. Sprites and clips can exist
 * before their contents do: image() and samples() bring the contents into being, while made() only
 * asks whether that has happened. The shared art() lives as long as the process, so a test about
 * what has not been made yet depends on what ran before it. The cache tests avoid that by calling
 * makeArt on folders of their own, filling one, copying it for each kind of damage and comparing
 * the result byte for byte.
 */
#include "art/art.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "art/bullets.h"
#include "art/effects.h"
#include "art/enemy_sheets.h"
#include "art/hero_skins.h"
#include "art/icons.h"
#include "art/music.h"
#include "art/sound_effects.h"
#include "combat/enemy.h"
#include "economy/save_keys.h"
#include "flow/app.h"
#include "platform/store/content_cache.h"
#include "platform/store/content_pack.h"
#include "support/file_bytes.h"
#include "support/game_world.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace nimbrel::layout {
namespace {

// Asking for image() makes a picture that was still waiting, so calling this on the shared art
// uses up its unmade state.
void expectSame(const std::vector<platform::SpritePtr>& shown,
                const std::vector<platform::SpritePtr>& made, const std::string& what) {
  // The assertion ends this helper when the counts differ, which keeps the indexes below in range.
  ASSERT_EQ(shown.size(), made.size()) << what;
  for (size_t i = 0; i < made.size(); ++i) {
    EXPECT_EQ(shown[i]->name, made[i]->name) << what << " " << i;
    EXPECT_EQ(shown[i]->pixelsPerUnit, made[i]->pixelsPerUnit) << what << " " << i;
    // Equal pixels alone would not fix the shape: 12 of them can be 3 by 4 or 4 by 3. With the
    // same width and count, the height follows.
    EXPECT_EQ(shown[i]->image()->width, made[i]->image()->width) << what << " " << i;
    EXPECT_EQ(shown[i]->image()->pixels, made[i]->image()->pixels) << what << " " << i;
  }
}

// The same comparison for sounds; samples() makes a clip that was still waiting.
void expectSame(const std::vector<platform::AudioClipPtr>& played,
                const std::vector<platform::AudioClipPtr>& made, const std::string& what) {
  ASSERT_EQ(played.size(), made.size()) << what;
  for (size_t i = 0; i < made.size(); ++i) {
    EXPECT_EQ(played[i]->name, made[i]->name) << what << " " << i;
    EXPECT_EQ(played[i]->samples(), made[i]->samples()) << what << " " << i;
  }
}

// The shared art comes from the build's cache once any test has made it: what it shows and
// plays must be what the generators make, texel for texel and sample for sample.
TEST(Art, IsWhatTheGeneratorsMakeWhetherMadeOrRead) {
  // Whether the contents are generated now or read from the cache depends on earlier runs, and the
  // checks hold for both.
  const Art& a = art();
  expectSame(a.heroSkins, content::heroSkins(), "hero skin");
  expectSame(a.heroBullets, content::bulletSprites(), "hero bullet");
  // Bullet types count from 1, and slot 0 is left out of the comparison.
  for (int t = 1; t <= 3; ++t)
    expectSame({a.enemyBullets[size_t(t)]}, {content::enemyBulletSprite(t)}, "enemy bullet");
  for (int k = 0; k < content::kEnemyKinds; ++k)
    expectSame(a.enemySheets[size_t(k)], content::enemySheet(k), "enemy " + std::to_string(k));
  expectSame(
      {a.coin, a.orb, a.gear, a.hand},
      {content::coinSprite(), content::orbSprite(), content::gearIcon(), content::handPointer()},
      "small art");
  expectSame(a.sounds, content::soundEffects(), "sound");
  expectSame(a.music, content::musicTracks(), "music");
}

// A panel is painted when its picture is first asked for, which only drawing does: a headless
// run paints none. What is painted then is the face asked for, at the size asked for.
TEST(Art, APanelIsPaintedWhenItsPictureIsFirstAskedFor) {
  // Only the object is made here, with its name and scale; the pixels come later.
  const platform::SpritePtr p = panelSprite(PanelKind::Gold, 301.0f, 97.0f);  // no screen's size
  EXPECT_FALSE(p->made()) << "nothing drew it yet";
  // The same kind and size give the same pointer, so panels that look alike share one picture.
  EXPECT_EQ(panelSprite(PanelKind::Gold, 301.0f, 97.0f), p) << "one face a size";
  EXPECT_FALSE(p->made());
  // The picture has half the size asked for, rounded up: 301 / 2 = 150.5 gives 151 and 97 / 2 =
  // 48.5 gives 49.
  EXPECT_EQ(p->name, "panel_151x49");
  EXPECT_EQ(p->pixelsPerUnit, 96.0f);
  // This call does the painting, so the checks of made() had to come before it.
  ASSERT_TRUE(p->image());
  EXPECT_TRUE(p->made());
  const platform::Image& im = *p->image();
  ASSERT_EQ(im.width, 151);
  ASSERT_EQ(im.height, 49);
  // The top byte of a pixel is its alpha, and 0 is fully clear.
  EXPECT_EQ(im.at(0, 0) >> 24, 0u) << "the corner is cut round";
  // (75, 24) is the exact centre of a 151 by 49 picture, away from the border and the round
  // corners.
  const platform::Color middle = platform::Image::unpack(im.at(75, 24));
  EXPECT_EQ(im.at(75, 24) >> 24, 255u);
  EXPECT_GT(middle.r, middle.b) << "a gold face";
}

template <typename T>
std::vector<size_t> madeOf(const std::vector<T>& items) {
  // Lists the indexes of what has been made. It calls only made(), so looking does not change the
  // answer.
  std::vector<size_t> out;
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i]->made()) out.push_back(i);
  return out;
}

// What the hub does not show is not made before its first frame: the battle's art, the other
// skins and the battle's music wait for their first use. What was made is kept in the cache,
// and only that.
TEST(Art, TheHubMakesOnlyWhatItShowsAndTheBattleTheRest) {
  testing::TempDir cacheHome("nimbrel-art-cache");  // empty: everything here is made
  // Set before this test calls art() or draws, so that what gets made is kept in the empty folder.
  testing::ScopedEnv cacheFolder("XDG_CACHE_HOME", cacheHome.path().string());
  testing::GameWorld w(3);
  w.store.setInt(save_keys::VANTOR_LEVEL, 12);  // the third skin
  w.store.setInt(save_keys::FIRST_LAUNCH, 1);
  w.store.setInt(save_keys::GAME_LEVEL, 5);  // past the tutorial
  w.store.save();
  const Art& a = art();
  // Another test in the same process may already have made skins in the shared art, and then
  // nothing can be said about what the hub alone makes.
  if (!madeOf(a.heroSkins).empty()) GTEST_SKIP() << "the art was used before in this process";
  w.start();
  w.frames(2);
  // Capturing draws the scene, which is what asks the sprites for their pictures; without it a
  // headless run would make none.
  ASSERT_GT(w.backend().capture(w.scene()).width, 0);
  const std::vector<size_t> skins = madeOf(a.heroSkins);
  // Indexes count from 0, so the third skin is 2.
  EXPECT_TRUE(std::find(skins.begin(), skins.end(), size_t(2)) != skins.end());
  EXPECT_LE(skins.size(), 2u) << "only the ship's own skin and the default one";
  for (const auto& sheet : a.enemySheets) EXPECT_TRUE(madeOf(sheet).empty());
  // Compared as a whole list: the hub's track must be made and no other.
  EXPECT_EQ(madeOf(a.music), std::vector<size_t>{size_t(content::MusicTrack::Hub)});

  w.waitForInput();
  App::I->onPlayClick();
  // The battle's art can be checked only once there is an enemy to draw.
  ASSERT_TRUE(w.until([&] { return !w.scene().findObjectsOfType<Enemy>().empty(); }));
  w.seconds(0.5f);
  // A second capture draws the battle and so makes the sheets of the enemies in view.
  ASSERT_GT(w.backend().capture(w.scene()).width, 0);
  size_t sheets = 0;
  // A sheet counts once if at least one of its sprites has been made.
  for (const auto& sheet : a.enemySheets) sheets += madeOf(sheet).empty() ? 0 : 1;
  EXPECT_GE(sheets, 1u) << "the enemies on screen are drawn from their sheets";
  EXPECT_FALSE(madeOf(a.music).size() < 2) << "the battle plays its own music";
  EXPECT_FALSE(madeOf(a.sounds).empty()) << "the ship's guns are heard";

  const std::filesystem::path kept = cacheHome.path() / "nimbrel";
  // Each entry is a file of its own, named after the entry with ".cache" added.
  auto isKept = [&](const std::string& entry) {
    return std::filesystem::exists(kept / (entry + ".cache"));
  };
  EXPECT_TRUE(isKept("hero_skin_2"));
  EXPECT_TRUE(isKept("music_Hub"));
  EXPECT_TRUE(isKept("music_Game"));
  // Holds in both directions: a sheet that was drawn is kept, and one that was not drawn has no
  // file.
  for (size_t k = 0; k < a.enemySheets.size(); ++k)
    EXPECT_EQ(isKept("enemy_sheet_" + std::to_string(k)), !madeOf(a.enemySheets[k]).empty())
        << "kind " << k;
  EXPECT_FALSE(isKept("hero_skin_30")) << "a skin nobody showed is not made to be kept";
}

namespace fs = std::filesystem;

// The same version is used to fill, change and reread the folders, so an entry is not turned down
// for its version in place of the damage under test.
constexpr char kVersion[] = "art-test";
constexpr size_t kClick = size_t(SoundType::Click);
constexpr size_t kWin = size_t(SoundType::Win);

// The entries the cases below change; using the art as use() does makes and keeps them all.
const std::vector<std::string> kEntries = {"hero_skin_0", "hero_skin_2",   "sound_Click",
                                           "sound_Win",   "enemy_sheet_0", "enemy_sheet_1",
                                           "small_art",   "hero_bullets"};

// Asks for one item behind each skin, sound and sheet entry in the list above. The small art and
// the bullets are not asked for here, so they have to be kept by makeArt itself.
void use(const Art& a) {
  for (size_t skin : {0u, 2u}) a.heroSkins[skin]->image();
  for (size_t sound : {kClick, kWin}) a.sounds[sound]->samples();
  for (size_t sheet : {0u, 1u}) a.enemySheets[sheet][0]->image();
}

// What the generators make of those entries, made once.
struct Generated {
  // Made straight from the generators, without a cache, so the expected art cannot share a mistake
  // with the entries being tested.
  std::vector<platform::SpritePtr> skins = content::heroSkins();
  std::vector<platform::AudioClipPtr> sounds = content::soundEffects();
  std::vector<std::vector<platform::SpritePtr>> sheets = {content::enemySheet(0),
                                                          content::enemySheet(1)};
  std::vector<platform::SpritePtr> bullets = content::bulletSprites();
  // The order must match the list built in expectShownBy: white, coin, then enemy bullet 3.
  std::vector<platform::SpritePtr> singles = {content::whiteSquare(), content::coinSprite(),
                                              content::enemyBulletSprite(3)};

  // Looks at the same skins, sounds and sheets as use() does, so it covers what the damaged
  // entries hold.
  void expectShownBy(const Art& a, const std::string& what) const {
    for (size_t skin : {0u, 2u}) expectSame({a.heroSkins[skin]}, {skins[skin]}, what);
    for (size_t sound : {kClick, kWin}) expectSame({a.sounds[sound]}, {sounds[sound]}, what);
    for (size_t sheet : {0u, 1u}) expectSame(a.enemySheets[sheet], sheets[sheet], what);
    expectSame(a.heroBullets, bullets, what);
    expectSame({a.white, a.coin, a.enemyBullets[3]}, singles, what);
  }
};

// Entries changed as the cache's own writes would leave them: whole and with a sound checksum.
void rewriteSprites(const fs::path& folder, const std::string& entry,
                    const std::function<void(std::vector<platform::SpritePtr>&)>& change) {
  // The entry must exist and be readable, since the results of read and unpack are used without a
  // test. Writing through the cache gives the changed contents a matching checksum, so only a
  // check of the contents themselves can notice the change.
  platform::ContentCache cache(folder, kVersion);
  auto sprites = platform::unpackSprites(*cache.read(entry));
  change(*sprites);
  ASSERT_TRUE(cache.write(entry, platform::packSprites(*sprites)));
}

// Does for sounds what rewriteSprites does for pictures.
void rewriteClips(const fs::path& folder, const std::string& entry,
                  const std::function<void(std::vector<platform::AudioClipPtr>&)>& change) {
  platform::ContentCache cache(folder, kVersion);
  auto clips = platform::unpackClips(*cache.read(entry));
  change(*clips);
  ASSERT_TRUE(cache.write(entry, platform::packClips(*clips)));
}

// Both files stay whole and merely trade names. The third name keeps the first file from being
// overwritten, and the last rename leaves nothing called "swap" behind.
void swapEntries(const fs::path& folder, const std::string& a, const std::string& b) {
  fs::rename(folder / (a + ".cache"), folder / "swap");
  fs::rename(folder / (b + ".cache"), folder / (a + ".cache"));
  fs::rename(folder / "swap", folder / (b + ".cache"));
}

// item is the picture's place within the entry, and everything but its scale stays as it was.
void setScale(const fs::path& folder, const std::string& entry, size_t item, float ppu) {
  rewriteSprites(folder, entry, [&](auto& s) { s[item]->pixelsPerUnit = ppu; });
}

// A new file renamed over an old one brings its own inode, so the number tells an untouched entry
// from one written again with the same bytes. 0 means there is no such file.
ino_t inodeOf(const fs::path& file) {
  struct stat st {};
  return ::stat(file.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Returns the number of a process that has just ended. The wait matters: until it returns, the
// child could still be running and its number would not be that of a dead writer.
pid_t goneProcess() {
  pid_t pid = ::fork();
  // _exit leaves at once, without running the exit handlers or flushing the output buffers copied
  // from the test process.
  if (pid == 0) _exit(0);
  ::waitpid(pid, nullptr, 0);
  return pid;
}

// Each entry that is swapped, damaged, too large or out of range is made again on the next
// start: the art shows and plays what the generators make, and the cache then holds the same
// bytes as one the generators filled, and nothing else.
TEST(Art, AnEntryThatFailsACheckIsMadeAgainAndShowsTheGeneratorsArt) {
  testing::TempDir base("nimbrel-art-entries");
  const fs::path pristine = base.path() / "pristine";
  // The temporary art lives until the end of this statement, long enough for use() to fill the
  // folder.
  use(makeArt(platform::ContentCache(pristine, kVersion)));
  for (const std::string& e : kEntries)
    ASSERT_TRUE(fs::exists(pristine / (e + ".cache"))) << e << " was not kept";
  // The generators run once for all cases, as their output is the same expectation each time.
  const Generated generated;

  // NaN and infinity need cases of their own: NaN makes each ordered comparison false, so a test
  // for "0 or less" would let it through, and infinity is greater than 0.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  using Damage = std::function<void(const fs::path&)>;
  const std::vector<std::pair<std::string, Damage>> cases = {
      {"skins 0 and 2 swapped", [](auto& f) { swapEntries(f, "hero_skin_0", "hero_skin_2"); }},
      {"sounds Click and Win swapped", [](auto& f) { swapEntries(f, "sound_Click", "sound_Win"); }},
      {"enemy sheets 0 and 1 swapped",
       [](auto& f) { swapEntries(f, "enemy_sheet_0", "enemy_sheet_1"); }},
      {"skin 2 copied over skin 0",
       [](auto& f) {
         // The target exists already, and copy_file refuses to replace it without this option.
         fs::copy_file(f / "hero_skin_2.cache", f / "hero_skin_0.cache",
                       fs::copy_options::overwrite_existing);
       }},
      {"a skin kept at another scale", [](auto& f) { setScale(f, "hero_skin_2", 0, 80.0f); }},
      {"a picture of pixels per unit 0", [](auto& f) { setScale(f, "small_art", 0, 0.0f); }},
      {"a picture of pixels per unit NaN", [&](auto& f) { setScale(f, "small_art", 4, nan); }},
      {"a picture of pixels per unit inf", [&](auto& f) { setScale(f, "small_art", 4, inf); }},
      {"a picture of negative pixels per unit",
       [](auto& f) { setScale(f, "hero_bullets", 2, -160.0f); }},
      {"a 0 x 0 picture",
       [](auto& f) {
         // The name and scale are kept, so the empty size is the only thing wrong.
         rewriteSprites(f, "small_art", [](auto& s) {
           s[0] = platform::Sprite::make(s[0]->name, platform::Image(0, 0), s[0]->pixelsPerUnit);
         });
       }},
      {"bullets in another order",
       [](auto& f) { rewriteSprites(f, "hero_bullets", [](auto& s) { std::swap(s[0], s[1]); }); }},
      {"the last single picture under another name",
       [](auto& f) { rewriteSprites(f, "small_art", [](auto& s) { s.back()->name = "orb"; }); }},
      {"a sound of no samples",
       [](auto& f) {
         // The clip keeps its right name and lacks only its samples.
         rewriteClips(f, "sound_Click",
                      [](auto& c) { c[0] = platform::AudioClip::make("Click", {}); });
       }},
      {"a skin larger than any entry may be",
       [](auto& f) {
         // Growing the file adds zero bytes at its end and takes it 4096 bytes past the limit.
         fs::resize_file(f / "hero_skin_0.cache", platform::ContentCache::kMaxEntryBytes + 4096);
       }},
      {"writes killed half-way",
       [](auto& f) {
         // The names carry the number of a process that no longer runs, as a write that was cut
         // off would leave them. The entries themselves stay good, so this case is about clearing
         // up.
         const std::string gone = std::to_string(goneProcess());
         testing::writeBytes((f / ("hero_skin_0.tmp." + gone + ".0")).string(), "part");
         testing::writeBytes((f / ("small_art.tmp." + gone + ".12")).string(), "part");
       }},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const auto& [name, damage] = cases[i];
    const fs::path folder = base.path() / ("case" + std::to_string(i));
    // Each case damages its own copy, so the cases do not affect each other and the first folder
    // stays as the standard.
    fs::copy(pristine, folder);
    damage(folder);
    // Compared whole, not printed: an entry is megabytes.
    auto asMade = [&](const std::string& e) {
      return testing::readBytes((folder / (e + ".cache")).string()) ==
             testing::readBytes((pristine / (e + ".cache")).string());
    };
    std::map<std::string, ino_t> sound;  // the entries left as they were, by their file
    for (const std::string& e : kEntries)
      if (asMade(e)) sound[e] = inodeOf(folder / (e + ".cache"));
    // A new Art stands for the next start of the game: it has nothing in memory and must go by the
    // files.
    const Art a = makeArt(platform::ContentCache(folder, kVersion));
    use(a);
    generated.expectShownBy(a, name);
    for (const std::string& e : kEntries) {
      // Compared after use(), because an entry that is made on first use is not rewritten before
      // then.
      EXPECT_TRUE(asMade(e)) << name << ": " << e << " is not what the generators make";
      if (sound.count(e)) {
        // Equal bytes are not enough for an entry that was good: the same inode shows that it was
        // read and not written over.
        EXPECT_EQ(inodeOf(folder / (e + ".cache")), sound[e])
            << name << ": " << e << " was made again";
      }
    }
    std::vector<std::string> files;
    // stem() drops only the last extension: "small_art.cache" gives "small_art", but
    // "small_art.tmp.71.12" gives "small_art.tmp.71", so a leftover cannot pass for an entry.
    for (const auto& f : fs::directory_iterator(folder)) files.push_back(f.path().stem().string());
    // A folder is listed in no fixed order, so both lists are sorted before they are compared.
    std::sort(files.begin(), files.end());
    std::vector<std::string> entries = kEntries;
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(files, entries) << name << ": only the entries are left";
  }
}

}  // namespace
}  // namespace nimbrel::layout
