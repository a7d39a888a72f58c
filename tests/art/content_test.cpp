/*
 * Measures the generated art and audio and holds the results to numeric bounds, with no stored
 * reference files to compare against. The canvas and panel tests draw their own small pictures,
 * while the others read a shared set that is built on first use and handed out as const, so the
 * tests can run in any order. Pixel helpers reduce packed images to coverage, overlap, changed
 * share or mean colour, and one pass over the samples does the same for sound: length, loudness,
 * offset and flat peaks.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "art/art.h"
#include "art/bullets.h"
#include "art/canvas.h"
#include "art/effects.h"
#include "art/enemy_sheets.h"
#include "art/hero_skins.h"
#include "art/icons.h"
#include "art/music.h"
#include "art/panels.h"
#include "art/sound_effects.h"

namespace nimbrel::content {
namespace {

using platform::AudioClipPtr;
using platform::Image;
using platform::SpritePtr;

// Every test reads the shared art, which comes from the build's cache once made (the Art
// test holds that to be texel for texel what the generators make).
struct Everything {
  // Must stay the first member: the members below are initialised from it, and C++ initialises
  // members in declaration order.
  const layout::Art& a = layout::art();
  std::vector<SpritePtr> heroes = a.heroSkins;
  std::vector<SpritePtr> bullets = a.heroBullets;
  // Entry 0 of the source array is left out; the tests see entries 1 to 3 as 0 to 2.
  std::vector<SpritePtr> enemyBullets{a.enemyBullets[1], a.enemyBullets[2], a.enemyBullets[3]};
  std::vector<std::vector<SpritePtr>> enemies{a.enemySheets.begin(), a.enemySheets.end()};
  std::vector<AudioClipPtr> sounds = a.sounds;
  std::vector<AudioClipPtr> music = a.music;
};

const Everything& everything() {
  // A function-local static is built on the first call, not during program start-up, and later
  // calls return the same object.
  static const Everything e;
  return e;
}

// Pixels are packed as 0xAARRGGBB, so alpha is the top byte: 0xff0000ff is opaque blue and gives
// 255.
int alphaOf(uint32_t p) {
  return int(p >> 24);
}

// Intersection over union of the mostly opaque pixels.
double overlap(const Image& a, const Image& b) {
  int both = 0, either = 0;
  // Pixels are paired by index and the bound comes from the first image alone, so both images must
  // have the same dimensions.
  for (size_t i = 0; i < a.pixels.size(); ++i) {
    bool x = alphaOf(a.pixels[i]) > 127, y = alphaOf(b.pixels[i]) > 127;
    both += x && y;
    either += x || y;
  }
  // Two images without a mostly opaque pixel count as identical, which also avoids dividing zero
  // by zero.
  return either == 0 ? 1.0 : double(both) / either;
}

// The share of covered pixels whose premultiplied colour differs by more than 24 levels.
double changedShare(const Image& a, const Image& b) {
  int changed = 0, covered = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i) {
    uint32_t p = a.pixels[i], q = b.pixels[i];
    int ap = alphaOf(p), aq = alphaOf(q);
    // A pixel is skipped when it is faint in both images. If one of them covers it, it counts, so
    // paint that appears or vanishes is a change too.
    if (ap < 128 && aq < 128) continue;
    ++covered;
    // Starting from the alpha difference makes a changed outline count even where the stored
    // colours agree.
    int worst = std::abs(ap - aq);
    for (int shift = 0; shift < 24; shift += 8) {
      // Scaling by alpha keeps the colour of nearly transparent pixels from mattering. A channel
      // of 200 becomes 100 at alpha 128 and stays 200 at alpha 255, a difference of 100.
      int x = int((p >> shift) & 255u) * ap / 255, y = int((q >> shift) & 255u) * aq / 255;
      worst = std::max(worst, std::abs(x - y));
    }
    changed += worst > 24;
  }
  return covered == 0 ? 0.0 : double(changed) / covered;
}

// Weights each pixel by its alpha, so a transparent margin does not pull the mean towards black.
// One opaque red pixel beside a fully transparent one still averages to pure red. The image needs
// at least one pixel with some alpha, because the weights are the divisor.
platform::Color meanColour(const Image& im) {
  double r = 0, g = 0, b = 0, w = 0;
  for (uint32_t p : im.pixels) {
    double a = alphaOf(p) / 255.0;
    r += a * ((p >> 16) & 255u) / 255.0;
    g += a * ((p >> 8) & 255u) / 255.0;
    b += a * (p & 255u) / 255.0;
    w += a;
  }
  return {float(r / w), float(g / w), float(b / w), 1.0f};
}

// Straight-line distance in RGB with alpha ignored. With channels from 0 to 1 the result runs from
// 0 to about 1.73, the distance from black to white.
float distance(const platform::Color& a, const platform::Color& b) {
  return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) +
                   (a.b - b.b) * (a.b - b.b));
}

TEST(ContentCanvas, FillsShapesToTheirAreaWithSoftEdges) {
  struct Case {
    const char* name;
    Shape shape;
    float area;  // canvas units squared
  };
  const float pi = 3.14159265f;
  // Expected areas come from plain geometry. The rounded rectangle loses (4 - pi) r² at its four
  // corners, the triangle is half of 1.6 by 1.3, and the ring of radius 0.5 and width 0.2 lies
  // between radii 0.4 and 0.6.
  const std::vector<Case> cases{
      {"circle", circle({0.1f, -0.2f}, 0.6f), pi * 0.36f},
      {"rounded rect", roundedRect({0, 0}, {0.7f, 0.4f}, 0.2f), 1.4f * 0.8f - (4 - pi) * 0.04f},
      {"triangle", polygon({{-0.8f, -0.6f}, {0.8f, -0.6f}, {0.0f, 0.7f}}), 0.5f * 1.6f * 1.3f},
      {"mirrored diamond", mirroredPolygon({{0, 0.8f}, {0.5f, 0}, {0, -0.8f}}), 0.8f},
      {"ring", ring({0, 0}, 0.5f, 0.2f), pi * (0.36f - 0.16f)},
      {"circle minus circle", subtract(circle({0, 0}, 0.6f), circle({0, 0}, 0.4f)),
       pi * (0.36f - 0.16f)},
      {"rotated square", rotated(roundedRect({0, 0}, {0.4f, 0.4f}, 0.0f), 0.7f), 0.64f},
  };
  for (const Case& c : cases) {
    Canvas canvas(200, 200, 100.0f);
    canvas.fill(c.shape, platform::Color{1, 1, 1, 1});
    Image im = canvas.image();
    double covered = 0;
    int soft = 0;
    for (uint32_t p : im.pixels) {
      covered += alphaOf(p) / 255.0;
      // Counts partly covered pixels, leaving a margin at both ends so that almost clear and
      // almost solid ones do not pass as a soft edge.
      soft += alphaOf(p) > 10 && alphaOf(p) < 245;
    }
    // One square unit is 100 by 100 pixels, so the rotated square of area 0.64 should sum to about
    // 6400 covered pixels, give or take 64.
    EXPECT_NEAR(covered / (100.0 * 100.0), c.area, c.area * 0.01) << c.name;
    EXPECT_GT(soft, 20) << c.name << " has hard edges";
  }
}

TEST(ContentCanvas, AtopPaintsOnlyOverPaintAndEraseCutsAway) {
  // At 50 pixels per unit with the origin in the middle and y pointing up, a point (x, y) lands on
  // pixel (50 + 50x, 50 - 50y). The red square therefore spans pixels 25 to 75 both ways.
  Canvas canvas(100, 100, 50.0f);
  canvas.fill(roundedRect({0, 0}, {0.5f, 0.5f}, 0.0f), platform::Color{1, 0, 0, 1});
  canvas.fill(circle({0.5f, 0.5f}, 0.4f), platform::Color{0, 0, 1, 1}, Blend::Atop);
  canvas.fill(circle({-0.5f, -0.5f}, 0.3f), platform::Color{0, 0, 0, 1}, Blend::Erase);
  Image im = canvas.image();
  EXPECT_EQ(alphaOf(im.at(95, 5)), 0) << "atop spilled outside the paint";
  // Pixel (72, 28) is the point (0.44, 0.44), inside both the square and the blue circle. The
  // centre pixel checked next lies outside both circles and must keep its red.
  EXPECT_EQ(im.at(72, 28), 0xff0000ffu) << "atop did not recolour inside";
  EXPECT_EQ(im.at(50, 50), 0xffff0000u);
  EXPECT_EQ(alphaOf(im.at(27, 73)), 0) << "erase left paint behind";
}

TEST(ContentSets, HaveExactCountsAndNames) {
  const Everything& e = everything();
  EXPECT_EQ(e.heroes.size(), 40u);
  EXPECT_EQ(e.bullets.size(), 5u);
  ASSERT_EQ(e.enemies.size(), 7u);
  for (const auto& sheet : e.enemies) EXPECT_EQ(sheet.size(), 5u);
  EXPECT_EQ(explosionFrames().size(), 8u);
  // The order matters as much as the names: other tests index the sounds by SoundEffect value, so
  // a swapped pair would have the wrong clip measured.
  const std::vector<std::string> names{"Click",
                                       "CardUpgrade",
                                       "CardUpgradeX5",
                                       "CardUpgradeX10",
                                       "CardUpgradeEarnings",
                                       "EarningsCollection",
                                       "NewGame",
                                       "EnergyLuck",
                                       "Win",
                                       "Lose",
                                       "Revive",
                                       "VantorShoot",
                                       "TrapezoidShoot",
                                       "TricherShoot",
                                       "ThinkerShoot",
                                       "DriverShoot",
                                       "EnemyDestroy",
                                       "VantorDestroy",
                                       "OrbHit"};
  // Stops the test on a wrong count, because the loop below indexes the sounds by the length of
  // the name list.
  ASSERT_EQ(e.sounds.size(), names.size());
  for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(e.sounds[i]->name, names[i]);
  ASSERT_EQ(e.music.size(), 2u);
  EXPECT_EQ(e.music[0]->name, "Hub");
  EXPECT_EQ(e.music[1]->name, "Game");
}

TEST(HeroSkins, EveryLookDiffersFromThePreviousAndTheHullChangesEveryFive) {
  const auto& h = everything().heroes;
  // Each starts at the far end of its range, so the first real overlap replaces it.
  double lowestWithinForm = 1.0, highestAcrossForms = 0.0;
  for (size_t i = 1; i < h.size(); ++i) {
    EXPECT_GT(changedShare(*h[i]->image(), *h[i - 1]->image()), 0.5) << "skin " << i;
    double o = overlap(*h[i]->image(), *h[i - 1]->image());
    // A remainder of zero means that skin i opens a new form and skin i - 1 closed the last one.
    // With five per form, skin 5 against skin 4 crosses forms, and 6 against 5 does not.
    if (i % kHeroSkinsPerForm == 0) highestAcrossForms = std::max(highestAcrossForms, o);
    if (i % kHeroSkinsPerForm != 0) lowestWithinForm = std::min(lowestWithinForm, o);
  }
  // The gap between the two bounds means that any pair within a form is more alike in outline than
  // any pair across forms.
  EXPECT_LT(highestAcrossForms, 0.85);
  EXPECT_GT(lowestWithinForm, 0.88);
  for (const auto& s : h) {
    // With no solid pixel these start values give a negative width, which fails the lower bound
    // below.
    int left = s->image()->width, right = -1;
    for (int y = 0; y < s->image()->height; ++y) {
      for (int x = 0; x < s->image()->width; ++x) {
        if (alphaOf(s->image()->at(x, y)) > 200)
          left = std::min(left, x), right = std::max(right, x);
      }
    }
    // Converts the solid column span to world units. At 200 pixels per unit, columns 10 to 179
    // give 170 / 200 = 0.85.
    float hull = float(right - left + 1) / s->pixelsPerUnit;
    EXPECT_GT(hull, 0.75f) << s->name;
    EXPECT_LT(hull, 0.98f) << s->name;
  }
}

TEST(EnemySheets, DamageStagesAndBonusArePairwiseDistinct) {
  const auto& e = everything().enemies;
  for (size_t k = 0; k < e.size(); ++k) {
    for (size_t a = 0; a < e[k].size(); ++a) {
      // Starting at a + 1 visits each pair once and never compares a picture with itself; five
      // entries make ten pairs.
      for (size_t b = a + 1; b < e[k].size(); ++b) {
        EXPECT_GT(changedShare(*e[k][a]->image(), *e[k][b]->image()), 0.1)
            << "kind " << k << " entries " << a << " and " << b;
      }
    }
  }
}

TEST(EnemySheets, KindsHaveSilhouettesOfTheirOwn) {
  const auto& e = everything().enemies;
  for (size_t a = 0; a < e.size(); ++a) {
    for (size_t b = a + 1; b < e.size(); ++b) {
      // Entry 3 stands in for its whole kind here, so the sheets need at least four entries. Only
      // outlines are compared, so a recoloured copy of another kind would fail.
      EXPECT_LT(overlap(*e[a][3]->image(), *e[b][3]->image()), 0.8)
          << "kinds " << a << " and " << b;
    }
  }
}

TEST(Bullets, HeroColoursAreClearlyDifferentAndEnemyShotsStandApart) {
  const Everything& e = everything();
  for (size_t a = 0; a < e.bullets.size(); ++a) {
    EXPECT_GT(e.bullets[a]->image()->width, e.bullets[a]->image()->height) << "bolts point along x";
    for (size_t b = a + 1; b < e.bullets.size(); ++b) {
      EXPECT_GT(distance(meanColour(*e.bullets[a]->image()), meanColour(*e.bullets[b]->image())),
                0.25f)
          << a << " and " << b;
    }
    // Hero colours are held apart from enemy shots as well as from each other; enemy shots are not
    // compared among themselves.
    for (const auto& enemy : e.enemyBullets) {
      EXPECT_GT(distance(meanColour(*e.bullets[a]->image()), meanColour(*enemy->image())), 0.25f)
          << a << " and " << enemy->name;
    }
  }
}

// Gathers the sprites that must keep a clear margin. The white square is not among them, since it
// is expected to be opaque right up to its edge and would fail the border check.
std::vector<SpritePtr> framedSprites() {
  const Everything& e = everything();
  std::vector<SpritePtr> all = e.heroes;
  all.insert(all.end(), e.bullets.begin(), e.bullets.end());
  all.insert(all.end(), e.enemyBullets.begin(), e.enemyBullets.end());
  for (const auto& sheet : e.enemies) all.insert(all.end(), sheet.begin(), sheet.end());
  for (auto list : {explosionFrames(), debrisSprites()})
    all.insert(all.end(), list.begin(), list.end());
  const std::vector<SpritePtr> singles{
      coinSprite(),        fireballSprite(),     sparkSprite(),      particleDot(),
      smokePuff(),         spawnMarker(),        bonusMarker(),      laserImpact(),
      upgradeFlashRing(),  colourUpgradeBurst(), formUpgradeBurst(), cardSparkle(),
      orbSprite(),         energyIcon(),         coinIcon(),         gearIcon(),
      pauseIcon(),         boostIcon(),          playIcon(),         closeIcon(),
      musicIcon(true),     musicIcon(false),     soundIcon(true),    soundIcon(false),
      vibrationIcon(true), vibrationIcon(false), starIcon(),         mailIcon(),
      handPointer(),       horizontalBar()};
  all.insert(all.end(), singles.begin(), singles.end());
  return all;
}

TEST(ContentSprites, AreNeitherEmptyNorClippedAtTheirBorder) {
  for (const SpritePtr& s : framedSprites()) {
    const Image& im = *s->image();
    // Checked before any pixel is read, as the loops below trust width and height.
    ASSERT_EQ(im.pixels.size(), size_t(im.width) * im.height) << s->name;
    int solid = 0, edgeAlpha = 0;
    for (int y = 0; y < im.height; ++y) {
      for (int x = 0; x < im.width; ++x) {
        int a = alphaOf(im.at(x, y));
        solid += a > 64;
        if (x == 0 || y == 0 || x == im.width - 1 || y == im.height - 1)
          edgeAlpha = std::max(edgeAlpha, a);
      }
    }
    // More than one pixel in fifty must be visible: a 100 by 100 sprite needs over 200 with alpha
    // above 64.
    EXPECT_GT(solid, im.width * im.height / 50) << s->name << " is nearly empty";
    EXPECT_LE(edgeAlpha, 8) << s->name << " touches its border";
  }
}

TEST(ContentSprites, PanelsComeAtTheirExactSizeWithRoundCorners) {
  struct Case {
    int w, h, radius;
  };
  const platform::Color fill = platform::Color::rgba8(40, 60, 200);
  const platform::Color border = platform::Color::rgba8(250, 250, 250);
  // The last case has a radius of half its height, so its ends are full half circles.
  for (Case c : {Case{120, 60, 16}, Case{33, 200, 12}, Case{300, 90, 45}}) {
    SpritePtr p = roundedPanel(c.w, c.h, c.radius, fill, border, 3);
    const Image& im = *p->image();
    ASSERT_EQ(im.width, c.w);
    ASSERT_EQ(im.height, c.h);
    EXPECT_EQ(alphaOf(im.at(0, 0)), 0) << "corner should be cut round";
    EXPECT_EQ(alphaOf(im.at(c.w / 2, c.h / 2)), 255);
    platform::Color middle = Image::unpack(im.at(c.w / 2, c.h / 2));
    // Row 1 at mid width lies within the 3 pixel border, clear of the rounded corners.
    platform::Color edge = Image::unpack(im.at(c.w / 2, 1));
    EXPECT_LT(distance(middle, fill), 0.2f) << "fill colour";
    EXPECT_LT(distance(edge, border), 0.25f) << "border colour";
  }
  SpritePtr square = whiteSquare();
  EXPECT_FLOAT_EQ(square->worldWidth(), 1.0f);
  for (uint32_t p : square->image()->pixels) EXPECT_EQ(p, 0xffffffffu);
}

// The rms, mean and peak are in raw 16-bit sample units, not scaled to 1.
struct Measured {
  double seconds, rms, mean;
  int peak, longestFlatTop;
};

// Takes a single channel at 44100 samples per second. The samples must not be empty, because both
// averages divide by their count.
Measured measure(const std::vector<int16_t>& s) {
  Measured m{double(s.size()) / 44100.0, 0, 0, 0, 0};
  double sum = 0, squares = 0;
  int run = 0;
  for (int16_t v : s) {
    sum += v;
    squares += double(v) * v;
    // A sample of -32768 gives a peak of 32768, so even a limit of 32767 can fail.
    m.peak = std::max(m.peak, std::abs(int(v)));
    // Counts neighbouring samples near full scale, whatever their sign; a single quieter one
    // resets the run. 32100, 32500, 100, 32000 gives a longest run of 2.
    run = std::abs(int(v)) >= 32000 ? run + 1 : 0;
    m.longestFlatTop = std::max(m.longestFlatTop, run);
  }
  m.mean = sum / double(s.size());
  m.rms = std::sqrt(squares / double(s.size()));
  return m;
}

TEST(SoundEffects, AreAudibleCleanAndOfFittingLength) {
  struct Case {
    SoundEffect id;
    double shortest, longest;
    int loudest;
  };
  const std::vector<Case> cases{
      {SoundEffect::Click, 0.02, 0.12, 24000},
      {SoundEffect::CardUpgrade, 0.2, 0.8, 32767},
      {SoundEffect::CardUpgradeX5, 0.3, 1.2, 32767},
      {SoundEffect::CardUpgradeX10, 0.6, 1.6, 32767},
      {SoundEffect::CardUpgradeEarnings, 0.4, 1.4, 32767},
      {SoundEffect::EarningsCollection, 0.3, 1.0, 32767},
      {SoundEffect::NewGame, 0.6, 1.8, 32767},
      {SoundEffect::EnergyLuck, 0.25, 0.8, 32767},
      {SoundEffect::Win, 1.2, 2.0, 32767},
      {SoundEffect::Lose, 1.2, 2.0, 32767},
      {SoundEffect::Revive, 0.6, 1.6, 32767},
      {SoundEffect::VantorShoot, 0.03, 0.1, 12000},
      {SoundEffect::TrapezoidShoot, 0.08, 0.35, 24000},
      {SoundEffect::TricherShoot, 0.08, 0.35, 24000},
      {SoundEffect::ThinkerShoot, 0.08, 0.4, 24000},
      {SoundEffect::DriverShoot, 0.9, 1.1, 24000},
      {SoundEffect::EnemyDestroy, 0.25, 0.9, 32767},
      {SoundEffect::VantorDestroy, 0.9, 1.6, 32767},
      {SoundEffect::OrbHit, 0.05, 0.3, 24000},
  };
  // Ties the table to the enum, so a new effect cannot be added without giving it limits here.
  ASSERT_EQ(cases.size(), size_t(kSoundEffectCount));
  const auto& sounds = everything().sounds;
  for (const Case& c : cases) {
    const auto& clip = *sounds[size_t(c.id)];
    Measured m = measure(clip.samples());
    EXPECT_GE(m.seconds, c.shortest) << clip.name;
    EXPECT_LE(m.seconds, c.longest) << clip.name;
    EXPECT_GT(m.rms, 600.0) << clip.name << " is nearly silent";
    EXPECT_LE(m.peak, c.loudest) << clip.name;
    EXPECT_LT(m.longestFlatTop, 3) << clip.name << " clips";
    EXPECT_LT(std::fabs(m.mean), 200.0) << clip.name << " has an offset";
    if (c.id == SoundEffect::DriverShoot) continue;  // a loop; its seam is checked below
    // A clip that starts or ends far from zero jumps against the silence around it, which is heard
    // as a click.
    EXPECT_LE(std::abs(int(clip.samples().front())), 64) << clip.name << " clicks on start";
    EXPECT_LE(std::abs(int(clip.samples().back())), 64) << clip.name << " clicks on stop";
  }
  // The hero fires several times a second, so its shot must sit under every other one.
  int heroShot = measure(sounds[size_t(SoundEffect::VantorShoot)]->samples()).peak;
  for (SoundEffect other : {SoundEffect::TrapezoidShoot, SoundEffect::TricherShoot,
                            SoundEffect::ThinkerShoot, SoundEffect::EnemyDestroy}) {
    // At 0.7 the margin is clear: against a peak of 20000 the hero's shot must stay below 14000.
    EXPECT_LT(heroShot, 0.7 * measure(sounds[size_t(other)]->samples()).peak)
        << sounds[size_t(other)]->name;
  }
}

TEST(SoundLoops, JoinEndToStartLikeAnyOtherStep) {
  const Everything& e = everything();
  std::vector<AudioClipPtr> loops{e.sounds[size_t(SoundEffect::DriverShoot)], e.music[0],
                                  e.music[1]};
  for (const AudioClipPtr& clip : loops) {
    const auto& s = clip->samples();
    // The seam check reads the first two and last two samples, so a shorter clip must stop the
    // test here.
    ASSERT_GT(s.size(), 4u);
    if (clip->name != "DriverShoot") {
      EXPECT_GE(clip->length(), 14.0f) << clip->name;
      EXPECT_LE(clip->length(), 18.0f) << clip->name;
    }
    Measured m = measure(s);
    EXPECT_GT(m.rms, 1500.0) << clip->name;
    EXPECT_LT(m.longestFlatTop, 3) << clip->name;
    EXPECT_LT(std::fabs(m.mean), 200.0) << clip->name;
    int seam = std::abs(int(s.front()) - int(s.back()));
    int before = std::abs(int(s[s.size() - 1]) - int(s[s.size() - 2]));
    int after = std::abs(int(s[1]) - int(s[0]));
    // The step across the seam is judged by the steps on either side of it. If those are 100 and
    // 150, the jump may be at most 2 * 150 + 64 = 364.
    EXPECT_LE(seam, 2 * std::max(before, after) + 64) << clip->name << " jumps at the loop point";
  }
}

}  // namespace
}  // namespace nimbrel::content
