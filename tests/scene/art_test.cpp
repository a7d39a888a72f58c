#include "scene/art.h"

#include <gtest/gtest.h>

#include "scene/content/enemy_sheets.h"
#include "scene/content/hero_skins.h"
#include "scene/content/music.h"

namespace nimbrel::layout {
namespace {

// The shared art comes from the build's cache once any test has made it: what it shows must be
// what the generators make, texel for texel and sample for sample.
TEST(Art, IsWhatTheGeneratorsMakeWhetherMadeOrRead) {
  const Art& a = art();
  std::vector<platform::SpritePtr> skins = content::heroSkins();
  ASSERT_EQ(a.heroSkins.size(), skins.size());
  for (size_t i = 0; i < skins.size(); ++i) {
    EXPECT_EQ(a.heroSkins[i]->name, skins[i]->name);
    EXPECT_EQ(a.heroSkins[i]->pixelsPerUnit, skins[i]->pixelsPerUnit);
    EXPECT_EQ(a.heroSkins[i]->image->pixels, skins[i]->image->pixels) << "skin " << i;
  }
  std::vector<platform::SpritePtr> sheet = content::enemySheet(6);
  ASSERT_EQ(a.enemySheets[6].size(), sheet.size());
  for (size_t i = 0; i < sheet.size(); ++i)
    EXPECT_EQ(a.enemySheets[6][i]->image->pixels, sheet[i]->image->pixels) << "stage " << i;
  std::vector<platform::AudioClipPtr> music = content::musicTracks();
  ASSERT_EQ(a.music.size(), music.size());
  for (size_t i = 0; i < music.size(); ++i) EXPECT_EQ(a.music[i]->samples, music[i]->samples);
}

}  // namespace
}  // namespace nimbrel::layout
