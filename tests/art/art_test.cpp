#include "art/art.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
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
#include "support/game_world.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace nimbrel::layout {
namespace {

void expectSame(const std::vector<platform::SpritePtr>& shown,
                const std::vector<platform::SpritePtr>& made, const std::string& what) {
  ASSERT_EQ(shown.size(), made.size()) << what;
  for (size_t i = 0; i < made.size(); ++i) {
    EXPECT_EQ(shown[i]->name, made[i]->name) << what << " " << i;
    EXPECT_EQ(shown[i]->pixelsPerUnit, made[i]->pixelsPerUnit) << what << " " << i;
    EXPECT_EQ(shown[i]->image()->width, made[i]->image()->width) << what << " " << i;
    EXPECT_EQ(shown[i]->image()->pixels, made[i]->image()->pixels) << what << " " << i;
  }
}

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
  const Art& a = art();
  expectSame(a.heroSkins, content::heroSkins(), "hero skin");
  expectSame(a.heroBullets, content::bulletSprites(), "hero bullet");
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

template <typename T>
std::vector<size_t> madeOf(const std::vector<T>& items) {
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
  testing::ScopedEnv cacheFolder("XDG_CACHE_HOME", cacheHome.path().string());
  testing::GameWorld w(3);
  w.store.setInt(save_keys::VANTOR_LEVEL, 12);  // the third skin
  w.store.setInt(save_keys::FIRST_LAUNCH, 1);
  w.store.setInt(save_keys::GAME_LEVEL, 5);  // past the tutorial
  w.store.save();
  const Art& a = art();
  if (!madeOf(a.heroSkins).empty()) GTEST_SKIP() << "the art was used before in this process";
  w.start();
  w.frames(2);
  ASSERT_GT(w.backend().capture(w.scene()).width, 0);
  const std::vector<size_t> skins = madeOf(a.heroSkins);
  EXPECT_TRUE(std::find(skins.begin(), skins.end(), size_t(2)) != skins.end());
  EXPECT_LE(skins.size(), 2u) << "only the ship's own skin and the default one";
  for (const auto& sheet : a.enemySheets) EXPECT_TRUE(madeOf(sheet).empty());
  EXPECT_EQ(madeOf(a.music), std::vector<size_t>{size_t(content::MusicTrack::Hub)});

  w.waitForInput();
  App::I->onPlayClick();
  ASSERT_TRUE(w.until([&] { return !w.scene().findObjectsOfType<Enemy>().empty(); }));
  w.seconds(0.5f);
  ASSERT_GT(w.backend().capture(w.scene()).width, 0);
  size_t sheets = 0;
  for (const auto& sheet : a.enemySheets) sheets += madeOf(sheet).empty() ? 0 : 1;
  EXPECT_GE(sheets, 1u) << "the enemies on screen are drawn from their sheets";
  EXPECT_FALSE(madeOf(a.music).size() < 2) << "the battle plays its own music";
  EXPECT_FALSE(madeOf(a.sounds).empty()) << "the ship's guns are heard";

  const std::filesystem::path kept = cacheHome.path() / "nimbrel";
  auto isKept = [&](const std::string& entry) {
    return std::filesystem::exists(kept / (entry + ".cache"));
  };
  EXPECT_TRUE(isKept("hero_skin_2"));
  EXPECT_TRUE(isKept("music_Hub"));
  EXPECT_TRUE(isKept("music_Game"));
  for (size_t k = 0; k < a.enemySheets.size(); ++k)
    EXPECT_EQ(isKept("enemy_sheet_" + std::to_string(k)), !madeOf(a.enemySheets[k]).empty())
        << "kind " << k;
  EXPECT_FALSE(isKept("hero_skin_30")) << "a skin nobody showed is not made to be kept";
}

}  // namespace
}  // namespace nimbrel::layout
