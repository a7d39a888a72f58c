/*
 * Compares the shared art returned by art() with what the content generators make when called
 * directly. Two overloads of expectSame do the work, one for sprites and one for audio clips, and
 * the test passes them each group in turn. Single sprites are wrapped in lists to use the same
 * path.
 */
#include "scene/art.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scene/content/bullets.h"
#include "scene/content/effects.h"
#include "scene/content/enemy_sheets.h"
#include "scene/content/hero_skins.h"
#include "scene/content/icons.h"
#include "scene/content/music.h"
#include "scene/content/sound_effects.h"

namespace nimbrel::layout {
namespace {

// A difference in size leaves this helper at once, which keeps the loop from indexing past the
// shorter list, but the test goes on with the next group. Width is compared beside the pixels
// because the same texels can form another shape, such as 2 by 8 and 4 by 4.
void expectSame(const std::vector<platform::SpritePtr>& shown,
                const std::vector<platform::SpritePtr>& made, const std::string& what) {
  ASSERT_EQ(shown.size(), made.size()) << what;
  for (size_t i = 0; i < made.size(); ++i) {
    EXPECT_EQ(shown[i]->name, made[i]->name) << what << " " << i;
    EXPECT_EQ(shown[i]->pixelsPerUnit, made[i]->pixelsPerUnit) << what << " " << i;
    EXPECT_EQ(shown[i]->image->width, made[i]->image->width) << what << " " << i;
    EXPECT_EQ(shown[i]->image->pixels, made[i]->image->pixels) << what << " " << i;
  }
}

void expectSame(const std::vector<platform::AudioClipPtr>& played,
                const std::vector<platform::AudioClipPtr>& made, const std::string& what) {
  ASSERT_EQ(played.size(), made.size()) << what;
  for (size_t i = 0; i < made.size(); ++i) {
    EXPECT_EQ(played[i]->name, made[i]->name) << what << " " << i;
    EXPECT_EQ(played[i]->samples, made[i]->samples) << what << " " << i;
  }
}

// The shared art comes from the build's cache once any test has made it: what it shows and
// plays must be what the generators make, texel for texel and sample for sample.
TEST(Art, IsWhatTheGeneratorsMakeWhetherMadeOrRead) {
  const Art& a = art();
  expectSame(a.heroSkins, content::heroSkins(), "hero skin");
  expectSame(a.heroBullets, content::bulletSprites(), "hero bullet");
  // Enemy bullets are numbered from 1, so index 0 of the array is not compared.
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

}  // namespace
}  // namespace nimbrel::layout
